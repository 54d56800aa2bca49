#pragma once

#include <array>
#include <map>
#include <optional>

#include <QByteArray>
#include <QString>

namespace pelmora {

struct FeedbackContext;

// One feedback message while it is written, and the checks that decide whether it may go.
// Lengths are UTF-16 code units of the text trimmed of Unicode white space and line breaks
// at both ends. Every check is a pure function; any thread.
struct Feedback {
    enum class Kind { bug, idea, question, other };
    static constexpr std::array<Kind, 4> allKinds{Kind::bug, Kind::idea, Kind::question, Kind::other};

    // The text under a field: a limit broken (`isProblem`) or guidance towards a minimum.
    struct Hint {
        QString text;
        bool isProblem = false;
        bool operator==(const Hint&) const = default;
    };

    static constexpr int subjectMinimum = 4;
    static constexpr int subjectMaximum = 120;
    static constexpr int messageMinimum = 20;
    static constexpr int messageMaximum = 5000;
    static constexpr int linkMaximum = 3;
    static constexpr int wordMinimum = 3;

    QString subject;
    QString message;
    QString replyEmail;                  // empty: no reply wanted
    std::optional<QByteArray> screenshot;  // JPEG bytes of the attachment
    std::optional<Kind> kind;

    bool operator==(const Feedback&) const = default;

    std::optional<Hint> subjectHint() const;
    // Reads the subject too: links are counted over both.
    std::optional<Hint> messageHint() const;
    bool isEmailValid() const;
    bool isReadyToSend() const;

    // The upload's body: every member a string.
    std::map<QString, QString> payload(const QString& installID, const FeedbackContext& context) const;

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString& raw);

    // The text without white space and line breaks at its ends.
    static QString trimmed(const QString& text);
    // UTF-16 units of the trimmed text.
    static int length(const QString& text);
    // Pieces between white space that hold at least one letter or number.
    static int wordCount(const QString& text);
    // Matches of "https?://" or "www." in any case, not overlapping.
    static int linkCount(const QString& text);
};

}  // namespace pelmora
