/*
 * Turns a free-text field's contents into an AI-rewritten line and writes it back, guarding
 * against the field changing while the request runs. The constructor starts checkFeature, which
 * stores the feature switch's answer once. rewrite starts runRewrite detached; it snapshots the
 * field's text, target and record, awaits AiTextApi::improveText and passes the answer through
 * cleanAiText. The answer is dropped when target or record moved on, offered through a snack bar
 * when the text was edited meanwhile, and otherwise written via replaceText; applySuggestion later
 * uses an offer only for the same target and record.
 */
#include "AiRewriteButtonState.h"

#include "Navigator.h"

#include "services/reports/AiFeatureAccess.h"
#include "services/reports/AiTextApi.h"
#include "services/net/ApiException.h"
#include "text/Text.h"

#include <QRegularExpression>
#include <QVariant>

#include <array>
#include <utility>

namespace vek {

namespace {

// White space as regular expressions of the service's kind read "\s": every Unicode space
// separator, the line breaks and the byte-order mark.
#define VEK_WS "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]"

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;
constexpr auto kDotAll = QRegularExpression::DotMatchesEverythingOption;

const QRegularExpression &quoteRuns()
{
    // Anchored to the very start and end (\z, not $), so only quote runs touching the ends go;
    // quotes inside the text stay.
    static const QRegularExpression re(QStringLiteral("^[\"'`]+|[\"'`]+\\z"));
    return re;
}

const QRegularExpression &labels()
{
    // A label at the start of the text or of a line, followed by a colon or dash; cleanAiText
    // keeps only what follows the last such match.
    static const QRegularExpression re(
        QStringLiteral("(?:^|\\n)" VEK_WS "*(?:forbedret" VEK_WS "+tekst|svar|resultat)" VEK_WS "*[:\\-]" VEK_WS "*"),
        kCaseless);
    return re;
}

const QRegularExpression &explanations()
{
    // From a newline with an explanation label to the end of the text (DotAll lets . cross lines),
    // so everything after the first such line is cut.
    static const QRegularExpression re(
        QStringLiteral("\\n" VEK_WS "*(?:begrunnelse|merk|note|forklaring|explanation)" VEK_WS "*[:\\-].*\\z"),
        kCaseless | kDotAll);
    return re;
}

const QRegularExpression &echoes()
{
    // From a line that starts mentioning the original text to the end; the \b keeps longer words
    // from matching.
    static const QRegularExpression re(
        QStringLiteral("\\n" VEK_WS "*(?:den" VEK_WS "+opprinnelige" VEK_WS "+teksten|opprinnelig" VEK_WS
                       "+tekst)\\b.*\\z"),
        kCaseless | kDotAll);
    return re;
}

const QRegularExpression &chatMarkers()
{
    // Either chat-template marker, or "tekst:" at the start or after white space, together with
    // everything after it.
    static const QRegularExpression re(
        QStringLiteral("(<\\|im_start\\|>|<\\|im_end\\|>|(?:^|" VEK_WS ")tekst" VEK_WS "*:).*\\z"),
        kCaseless | kDotAll);
    return re;
}

const QRegularExpression &lineBreaks()
{
    // A run of line breaks with the white space around it, so each run becomes a single space.
    static const QRegularExpression re(QStringLiteral(VEK_WS "*\\n+" VEK_WS "*"));
    return re;
}

#undef VEK_WS

// The text before the first match of re, trimmed; the text itself when nothing matches.
QString cutAtFirst(const QString &text, const QRegularExpression &re)
{
    // capturedStart is the match's first position, so left() keeps exactly the text before it.
    const QRegularExpressionMatch match = re.match(text);
    return match.hasMatch() ? text::trim(text.left(match.capturedStart())) : text;
}

QString trimLeft(const QString &text)
{
    // Skips only leading characters that text::isBlankChar accepts; the end of the text is left as
    // it is.
    qsizetype i = 0;
    while (i < text.size() && text::isBlankChar(text.at(i)))
        ++i;
    return text.mid(i);
}

QString upperFirst(const QString &phrase)
{
    // Upper-cases only the first character, e.g. "klem skader" gives "Klem skader", so a phrase
    // that opens a sentence is also found.
    return phrase.isEmpty() ? phrase : phrase.left(1).toUpper() + phrase.mid(1);
}

// Applied in this order: each pair sees the text the earlier pairs left, e.g. "hengende lastt" is
// fixed before the general "lastt" entry.
const std::array<std::pair<const char16_t *, const char16_t *>, 22> kPhrases{{
    {u"skal kontrollert utføres", u"skal utføres kontrollert"},
    {u"skal kontrollert gjennomføres", u"skal gjennomføres kontrollert"},
    {u"inkludert en tilgjengelig nedfiringssett", u"og et nedfiringssett er tilgjengelig"},
    {u"en tilgjengelig nedfiringssett", u"et tilgjengelig nedfiringssett"},
    {u"opprettet stiger", u"satt opp stiger"},
    {u"i forhold til VEK-krav", u"i henhold til VEK-krav"},
    {u"ihht", u"i henhold til"},
    {u"iht.", u"i henhold til"},
    {u"utført kontrollert", u"utført på en kontrollert måte"},
    {u"kontrolert", u"kontrollert"},
    {u"gjennomføres kontrollert kontrollert", u"gjennomføres kontrollert"},
    {u"utføres kontrollert kontrollert", u"utføres kontrollert"},
    {u"høystrikke risikoer", u"sentrale risikoer"},
    {u"høystrokke risikoer", u"sentrale risikoer"},
    {u"høyrisik risikoer", u"sentrale risikoer"},
    {u"klem skader", u"klemskader"},
    {u"klems skade", u"klemskade"},
    {u"fall av hengende last", u"fallende eller hengende last"},
    {u"hengende lastt", u"hengende last"},
    {u"fallende lastt", u"fallende last"},
    {u"lastt", u"last"},
    {u"fall fra høyde, fallende eller hengende last og klem skader",
     u"fall fra høyde, fallende eller hengende last og klemskader"},
}};

} // namespace

QString AiRewriteButtonState::changedMeanwhileText()
{
    return QStringLiteral("Teksten ble endret mens AI-forslaget ble laget, så forslaget er ikke satt inn.");
}

QString AiRewriteButtonState::useSuggestionText()
{
    return QStringLiteral("Bruk forslaget");
}

QString AiRewriteButtonState::noChangeText()
{
    return QStringLiteral("AI foreslo ingen endring i teksten.");
}

QString AiRewriteButtonState::failureText()
{
    return QStringLiteral("Kunne ikke forbedre teksten akkurat nå.");
}

QString AiRewriteButtonState::cleanAiText(const QString &answer)
{
    // 1-2: surrounding white space, then runs of quote marks at either end.
    QString text = text::trim(answer);
    // remove() drops every match, so leading and trailing runs both go in one call.
    text.remove(quoteRuns());

    // 3: everything up to the last label such as "Forbedret tekst:".
    qsizetype labelEnd = -1;
    // Keeps the end of the last match, so "Svar: A Forbedret tekst: B" leaves only B.
    for (auto it = labels().globalMatch(text); it.hasNext();)
        labelEnd = it.next().capturedEnd();
    // -1 means no label matched and the text stays as it is.
    if (labelEnd >= 0)
        text = text::trim(text.mid(labelEnd));

    // 4-6: explanations, an echo of the input, chat markers and a trailing "tekst:".
    text = cutAtFirst(text, explanations());
    // Each cut works on what the previous one left and keeps only the text before its first match.
    text = cutAtFirst(text, echoes());
    text = cutAtFirst(text, chatMarkers());

    // 7: leading labels, as often as they occur.
    static const QStringList prefixes{
        QStringLiteral("forbedret tekst:"), QStringLiteral("forbedret tekst -"), QStringLiteral("forbedret tekst"),
        QStringLiteral("svar:"), QStringLiteral("resultat:"), QStringLiteral("tekst:"), QStringLiteral("tekst -")};
    // Repeats until no prefix matches, so stacked labels such as "svar: tekst: X" all go;
    // "forbedret tekst:" is tried before "forbedret tekst" so its colon goes with it.
    for (bool again = true; again;) {
        again = false;
        // Compared lower-cased but cut from the real text by the prefix's length, which keeps the
        // answer's own casing.
        const QString lower = trimLeft(text).toLower();
        for (const QString &prefix : prefixes) {
            if (lower.startsWith(prefix)) {
                text = text::trim(trimLeft(text).mid(prefix.size()));
                again = true;
                break;
            }
        }
    }

    // 8: one line.
    text.replace(lineBreaks(), QStringLiteral(" "));
    // Trimmed again, since a line break at either end has become a space.
    text = text::trim(text);

    // 9: phrase corrections, each as written and with a capital first letter.
    for (const auto &[from, to] : kPhrases) {
        const QString phrase = QString::fromUtf16(from);
        const QString replacement = QString::fromUtf16(to);
        // Plain, case-sensitive replacement of every occurrence.
        text.replace(phrase, replacement, Qt::CaseSensitive);
        text.replace(upperFirst(phrase), upperFirst(replacement), Qt::CaseSensitive);
    }
    return text;
}

AiRewriteButtonState::AiRewriteButtonState(QObject *parent)
    : QObject(parent)
    , m_aiTextApi(std::make_unique<AiTextApi>())
{
    // Started without being awaited; featureEnabled stays false until the switch answers.
    checkFeature();
}

AiRewriteButtonState::~AiRewriteButtonState() = default;

void AiRewriteButtonState::setTarget(QObject *target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
}

void AiRewriteButtonState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<> AiRewriteButtonState::checkFeature()
{
    // The object may be deleted during the await; members are touched only after the check below.
    QPointer self(this);
    bool enabled = false;
    try {
        enabled = co_await AiFeatureAccess::instance().isEnabled();
    } catch (...) {
        enabled = false; // the switch never fails; nothing may escape a detached task either
    }
    if (!self)
        co_return;
    // Known even when the switch threw, in which case the feature counts as off.
    m_featureKnown = true;
    if (enabled != m_featureEnabled) {
        m_featureEnabled = enabled;
        emit featureEnabledChanged();
    }
}

void AiRewriteButtonState::rewrite()
{
    // A detached coroutine holding a QPointer: the press never waits, an object already gone is
    // skipped, and the empty catch keeps exceptions from escaping the detached task.
    [](QPointer<AiRewriteButtonState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runRewrite();
        } catch (...) {
        }
    }(this);
}

void AiRewriteButtonState::replaceText(const QString &text)
{
    // Callers make sure m_target is set; the caret goes after the last character of the new text.
    m_target->setProperty("text", text);
    m_target->setProperty("cursorPosition", text.size());
    emit textReplaced();
}

void AiRewriteButtonState::applySuggestion()
{
    // Taken out first, so a suggestion is used at most once, even when the checks below reject it.
    const QString suggestion = std::exchange(m_suggestion, QString());
    // Only into the field and record it was made for.
    if (suggestion.isEmpty() || !m_target || m_target != m_suggestionTarget || m_record != m_suggestionRecord)
        return;
    replaceText(suggestion);
}

QCoro::Task<> AiRewriteButtonState::runRewrite()
{
    QPointer self(this);
    // A press while busy, disabled or without a field does nothing.
    if (m_busy || !m_enabled || !m_target)
        co_return;
    // What the field holds as the request goes: a rewrite replaces only that.
    const QString sent = m_target->property("text").toString();
    // The trimmed text is sent; a blank field sends nothing.
    const QString original = text::trim(sent);
    if (original.isEmpty())
        co_return;

    // The field and the record the answer belongs to.
    const QPointer<QObject> target = m_target;
    const QVariant record = m_record;
    // Set before the await, so a second press meanwhile returns at the check above.
    setBusy(true);
    QString failure;
    std::optional<QString> answer;
    try {
        // ApiException carries a message for the user; any other failure gets the generic
        // failureText.
        answer = co_await m_aiTextApi->improveText(m_contextLabel, original);
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = failureText();
    }
    // The button may have been destroyed during the await; nothing below may touch its members.
    if (!self)
        co_return;
    if (m_target != target || m_record != record) {
        // The field has gone over to another record meanwhile: the answer is not for it.
        setBusy(false);
        co_return;
    }

    if (answer) {
        const QString cleaned = cleanAiText(*answer);
        // An answer that cleans down to nothing changes nothing and shows no message.
        if (!cleaned.isEmpty() && m_target) {
            // Compared with the untrimmed text read when the request went, so even added white
            // space counts as an edit.
            if (m_target->property("text").toString() != sent) {
                // Typed into meanwhile: what the user wrote stays, and the rewrite is offered.
                m_suggestion = cleaned;
                m_suggestionTarget = target;
                m_suggestionRecord = record;
                emit suggestionOffered(cleaned);
                // The action holds a QPointer, so pressing it after the button is gone does
                // nothing.
                if (Navigator *navigator = Navigator::of(this)) {
                    navigator->showSnackBarWithAction(changedMeanwhileText(), useSuggestionText(),
                                                      [guard = QPointer(this)] {
                                                          if (guard)
                                                              guard->applySuggestion();
                                                      });
                }
            } else {
                replaceText(cleaned);
                // self is checked again because replaceText emits textReplaced, whose
                // direct-connected handlers could delete this; equality with the trimmed original
                // means the rewrite changed nothing.
                if (self && cleaned == original)
                    emit message(noChangeText());
            }
        }
    } else {
        emit message(failure);
    }
    // Checked again since handlers of the signals emitted above may have deleted this.
    if (self)
        setBusy(false);
}

} // namespace vek
