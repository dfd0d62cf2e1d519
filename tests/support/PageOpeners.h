#pragma once

// Opening pages through the route table in page tests, up to the point where they show their data.

#include "DocumentsScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "models/Job.h"

#include <QQuickItem>
#include <QTest>

namespace vek::test {

// Opens the risk analysis of that job. Gives its state once its load has ended, or null when the
// page did not open or load in time.
inline QObject *openRiskAnalysis(PageHarness &harness, const Job &job)
{
    harness.navigator()->openNamed(QStringLiteral("/risk-analysis"), QVariant::fromValue(job));
    if (!harness.waitForPage(QStringLiteral("RiskAnalysisScreen")))
        return nullptr;
    QObject *state = harness.currentPage()->findChild<QObject *>(QStringLiteral("riskAnalysisState"));
    if (!state || !QTest::qWaitFor([state] { return state->property("loaded").toBool(); }, 10000))
        return nullptr;
    return state;
}

// Opens the documents page of that job. Gives its state once the first listing (or its error) is
// in, or null when the page did not open or load in time.
inline DocumentsScreenState *openDocumentsPage(PageHarness &harness, const Job &job)
{
    harness.navigator()->openNamed(QStringLiteral("/documents"), QVariant::fromValue(job));
    if (!harness.waitForPage(QStringLiteral("DocumentsScreen")))
        return nullptr;
    auto *state = harness.currentPage()->findChild<DocumentsScreenState *>();
    if (!QTest::qWaitFor([state] { return state && !state->loading() && (state->hasListing() || !state->errorText().isEmpty()); },
                         10000))
        return nullptr;
    return state;
}

} // namespace vek::test
