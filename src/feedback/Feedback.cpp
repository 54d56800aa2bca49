/*
 * Checks a feedback message field by field and builds its upload body. Lengths, word counts and
 * link counts are measured on trimmed text. subjectHint and messageHint turn those counts into
 * guidance or problems. isReadyToSend accepts a message only when a kind is chosen, both fields
 * reach their minimums with no hint left, and the reply address, if any, has an address's shape.
 */
#include "feedback/Feedback.h"

#include <QRegularExpression>

#include "feedback/FeedbackContext.h"

namespace pelmora {

namespace {

// "1 character too long", "7 characters too long".
QString characters(int count, const char* after) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" character") : QStringLiteral(" characters")) +
           QLatin1String(after);
}

}  // namespace

QString Feedback::trimmed(const QString& text) {
    // QChar::isSpace is Unicode White_Space, line and paragraph separators included.
    return text.trimmed();
}

int Feedback::length(const QString& text) { return int(trimmed(text).size()); }

int Feedback::wordCount(const QString& text) {
    int words = 0;
    bool inPiece = false;
    bool pieceCounts = false;
    // A piece is a run of non-space code points and counts only if some point in it is a letter or
    // number, so "a - b" gives 2: the lone dash never sets pieceCounts.
    const auto finishPiece = [&] {
        if (inPiece && pieceCounts) ++words;
        inPiece = false;
        pieceCounts = false;
    };
    // Walks code points rather than UTF-16 units, so a letter outside the Basic Multilingual Plane
    // is tested as one point, not as two surrogates.
    for (const char32_t point : text.toUcs4()) {
        if (QChar::isSpace(point)) {
            finishPiece();
            continue;
        }
        inPiece = true;
        if (QChar::isLetterOrNumber(point)) pieceCounts = true;
    }
    // Closes a piece that runs to the end of the text with no space after it.
    finishPiece();
    return words;
}

int Feedback::linkCount(const QString& text) {
    static const QRegularExpression links(QStringLiteral("https?://|www\\."),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!links.isValid()) return 0;
    int count = 0;
    for (auto matches = links.globalMatch(text); matches.hasNext(); matches.next()) ++count;
    return count;
}

std::optional<Feedback::Hint> Feedback::subjectHint() const {
    const int n = length(subject);
    if (n > subjectMaximum) return Hint{characters(n - subjectMaximum, " too long"), true};
    // An empty subject gets no hint. Only 1 to 3 characters are nudged, and anything from 4 to 120
    // passes.
    if (n >= 1 && n < subjectMinimum) return Hint{QStringLiteral("A few more letters"), false};
    return std::nullopt;
}

std::optional<Feedback::Hint> Feedback::messageHint() const {
    const int c = length(message);
    if (c == 0) return std::nullopt;
    if (c > messageMaximum) return Hint{characters(c - messageMaximum, " too long"), true};
    // This check runs before the minimum, so a short message with too many links shows the problem
    // rather than guidance. The space keeps a link from forming across the join.
    if (linkCount(subject + QLatin1Char(' ') + message) > linkMaximum) {
        return Hint{QStringLiteral("At most 3 links, please"), true};
    }
    // For example, 17 characters gives "3 more characters" and 19 gives "1 more character".
    if (c < messageMinimum) return Hint{QString::number(messageMinimum - c) + QStringLiteral(" more") +
                                            (c == messageMinimum - 1 ? QStringLiteral(" character")
                                                                     : QStringLiteral(" characters")),
                                        false};
    if (wordCount(trimmed(message)) < wordMinimum) return Hint{QStringLiteral("A few more words"), false};
    return std::nullopt;
}

bool Feedback::isEmailValid() const {
    static const QRegularExpression address(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString text = trimmed(replyEmail);
    // An empty address is accepted. Any other needs non-space text, an @, then text with a dot
    // that has text on both sides.
    return text.isEmpty() || address.match(text).hasMatch();
}

bool Feedback::isReadyToSend() const {
    if (!kind) return false;
    // Unlike subjectHint, which is silent when the subject is empty, this refuses an empty subject
    // because the length check comes first.
    if (length(subject) < subjectMinimum || subjectHint()) return false;
    if (length(message) < messageMinimum || messageHint()) return false;
    return isEmailValid();
}

std::map<QString, QString> Feedback::payload(const QString& installID, const FeedbackContext& context) const {
    std::map<QString, QString> body{
        {QStringLiteral("install_id"), installID},
        {QStringLiteral("kind"), rawValue(kind.value_or(Kind::other))},
        {QStringLiteral("subject"), trimmed(subject)},
        {QStringLiteral("message"), trimmed(message)},
        {QStringLiteral("app_version"), context.appVersion},
        {QStringLiteral("macos_version"), context.macOSVersion},
    };
    // reply_email is left out when empty rather than sent as an empty string.
    if (const QString reply = trimmed(replyEmail); !reply.isEmpty()) body[QStringLiteral("reply_email")] = reply;
    if (screenshot) {
        body[QStringLiteral("image_jpeg_base64")] = QString::fromLatin1(screenshot->toBase64());
    }
    return body;
}

QString Feedback::rawValue(Kind kind) {
    switch (kind) {
        case Kind::bug: return QStringLiteral("bug");
        case Kind::idea: return QStringLiteral("idea");
        case Kind::question: return QStringLiteral("question");
        case Kind::other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

std::optional<Feedback::Kind> Feedback::kindFromRaw(const QString& raw) {
    for (const Kind kind : allKinds) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

}  // namespace pelmora
