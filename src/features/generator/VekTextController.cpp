/*
 * Holds one string and emits textChanged only when setText receives a different value.
 */
#include "VekTextController.h"

namespace vek {

VekTextController::VekTextController(QString text, QObject *parent)
    : QObject(parent)
    , m_text(std::move(text))
{
}

void VekTextController::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

} // namespace vek
