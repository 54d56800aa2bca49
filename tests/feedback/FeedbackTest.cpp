/*
 * Checks the Feedback model's pure rules with table-driven cases: kind raw values, UTF-16 lengths
 * of trimmed text, word counts, subject and message hints, reply address checks, readiness to send
 * and the upload payload. The builders below make a Feedback holding only the fields a case needs.
 * readyMessage gives a form that passes every rule, so a single change can break it. Each length a
 * hint reports is taken after trimming.
 */
#include "feedback/Feedback.h"

#include <QStringList>
#include <gtest/gtest.h>

#include "feedback/FeedbackContext.h"

namespace pelmora {
namespace {

using Hint = Feedback::Hint;

Feedback withSubject(QString subject) {
    Feedback f;
    f.subject = std::move(subject);
    return f;
}

// The subject is passed too because links are counted over subject and message together.
Feedback withMessage(QString message, QString subject = {}) {
    Feedback f;
    f.subject = std::move(subject);
    f.message = std::move(message);
    return f;
}

// The subject (11 units, 3 words) and the message (39 units, 8 words) draw no hint, and the
// address is blank, so this form is ready to send.
Feedback readyMessage() {
    Feedback f;
    f.kind = Feedback::Kind::bug;
    f.subject = QStringLiteral("Crop is off");
    f.message = QStringLiteral("The crop moves by one pixel after undo.");
    return f;
}

// U+1F600, outside the Basic Multilingual Plane: two UTF-16 units.
const QString emoji = QString::fromUcs4(U"\U0001F600");

// rawValue and kindFromRaw must round-trip each kind in allKinds order. Parsing is exact, so a
// capitalised or empty string gives no kind.
TEST(FeedbackTest, KindsKeepTheirOrderAndRawValues) {
    const QStringList raw{"bug", "idea", "question", "other"};
    for (std::size_t i = 0; i < Feedback::allKinds.size(); ++i) {
        EXPECT_EQ(Feedback::rawValue(Feedback::allKinds[i]), raw[qsizetype(i)]);
        EXPECT_EQ(Feedback::kindFromRaw(raw[qsizetype(i)]), Feedback::allKinds[i]);
    }
    EXPECT_EQ(Feedback::kindFromRaw("Bug"), std::nullopt);
    EXPECT_EQ(Feedback::kindFromRaw(""), std::nullopt);
}

// Trimming removes tabs, newlines, the line and paragraph separators and the no-break space at
// either end, but keeps inner spaces. A character outside the Basic Multilingual Plane counts as
// two units, so the flag's two regional indicators make 4.
TEST(FeedbackTest, LengthsCountUtf16UnitsOfTheTrimmedText) {
    struct Case {
        QString text;
        int length;
    } cases[] = {
        {"  abc  ", 3},
        {"\n\t abc \u2028\u2029\u00A0", 3},
        {"a  b", 4},
        {"abc" + emoji, 5},
        {QString::fromUcs4(U"\U0001F1E9\U0001F1EA"), 4},  // a flag
        {"   ", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Feedback::length(c.text), c.length) << c.text.toStdString();
}

// An empty subject gets no hint, 1 to 3 trimmed units ask for more letters, and 4 to 120 pass.
// Above 120 the excess is reported, with a plural: 125 x's give 125 - 120 = 5 too long. The hint's
// second member is true only in the over-limit rows.
TEST(FeedbackTest, SubjectHintsFollowItsLength) {
    struct Case {
        QString subject;
        std::optional<Hint> hint;
    } cases[] = {
        {"", std::nullopt},
        {"  abc  ", Hint{"A few more letters", false}},
        {"a", Hint{"A few more letters", false}},
        {"abcd", std::nullopt},
        {"abc" + emoji, std::nullopt},
        {QString(120, 'x'), std::nullopt},
        {QString(121, 'x'), Hint{"1 character too long", true}},
        {QString(125, 'x'), Hint{"5 characters too long", true}},
        {QString(127, 'x'), Hint{"7 characters too long", true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withSubject(c.subject).subjectHint(), c.hint) << c.subject.toStdString();
    }
}

// The rows show which rule wins. An empty message gets no hint even with four links in the
// subject. Over 5000 units beats links (4990 + 24 = 5014 gives 14 too long). More than 3 links
// across both fields beats shortness. Under 20 units asks for the rest ("a" gives 19). Fewer than
// 3 words asks for more words. Links match regardless of case, and "wwww." counts as one link.
TEST(FeedbackTest, MessageHintsApplyTheirRulesInOrder) {
    const QString twentyOneWords = QStringLiteral("Exporting a tall shot crops it");
    struct Case {
        QString message;
        QString subject;
        std::optional<Hint> hint;
    } cases[] = {
        {"", "http:// http:// http:// http://", std::nullopt},
        {"a", "", Hint{"19 more characters", false}},
        {QString(19, 'a'), "", Hint{"1 more character", false}},
        {"  " + QString(5, 'a') + "\n", "", Hint{"15 more characters", false}},
        {QString(20, 'a') + " " + QString(20, 'b'), "", Hint{"A few more words", false}},
        {QString(20, 'a') + " - " + QString(20, 'b'), "", Hint{"A few more words", false}},
        {QString(20, 'a') + " " + QString(20, 'b') + " 7", "", std::nullopt},
        {"- - - - - - - - - - - -", "", Hint{"A few more words", false}},
        {"1 2 3 and more to make it long", "", std::nullopt},
        {twentyOneWords, "", std::nullopt},
        {QString(5001, 'a'), "", Hint{"1 character too long", true}},
        {QString(5000, 'a'), "", Hint{"A few more words", false}},
        {QString(4990, 'a') + " www.a www.b www.c www.d", "", Hint{"14 characters too long", true}},
        {"see http://d", "HTTPS://a https://b www.c", Hint{"At most 3 links, please", true}},
        {"see it here, it is long enough", "HTTPS://a https://b www.c", std::nullopt},
        {"wwww. www. www. and words to pass the rule", "www.", Hint{"At most 3 links, please", true}},
        {"a short www.a www.b www.c www.d", "", Hint{"At most 3 links, please", true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withMessage(c.message, c.subject).messageHint(), c.hint) << c.message.left(40).toStdString();
    }
}

// A word is a whitespace-separated run holding a letter or number. Lone dashes and a lone emoji
// are skipped, while accented Latin and a CJK run count once each.
TEST(FeedbackTest, WordsAreRunsHoldingALetterOrNumber) {
    struct Case {
        QString text;
        int words;
    } cases[] = {
        {"", 0},
        {"one - two", 2},
        {"1 2 3", 3},
        {"- - -", 0},
        {"  many\n\n spaces\there  ", 3},
        {"emoji " + emoji + " alone", 2},
        {"\u00E9t\u00E9 \u4E2D\u6587", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(Feedback::wordCount(c.text), c.words) << c.text.toStdString();
}

// A blank address is valid because a reply address is optional. Otherwise the trimmed text needs a
// single @ with text before it, no spaces, and a dotted domain with no empty label at either end.
TEST(FeedbackTest, ReplyAddressesAreJudgedAfterTrimming) {
    struct Case {
        QString address;
        bool valid;
    } cases[] = {
        {"", true},
        {"    ", true},
        {"  me@example.com  ", true},
        {"me@mail.example.co.uk", true},
        {"me@example", false},
        {"m e@example.com", false},
        {"me@@example.com", false},
        {"@example.com", false},
        {"me@.com", false},
        {"me@example.", false},
    };
    for (const auto& c : cases) {
        Feedback f;
        f.replyEmail = c.address;
        EXPECT_EQ(f.isEmailValid(), c.valid) << c.address.toStdString();
    }
}

TEST(FeedbackTest, SendingNeedsAKindAndAllFieldsWithoutHints) {
    EXPECT_TRUE(readyMessage().isReadyToSend());

    // The two-word message is 25 units long, so only the word rule rejects it. The four links sit
    // in the subject alone, which shows that the count spans both fields.
    std::vector<std::pair<const char*, std::function<void(Feedback&)>>> breaks{
        {"no kind", [](Feedback& f) { f.kind.reset(); }},
        {"empty subject", [](Feedback& f) { f.subject.clear(); }},
        {"short subject", [](Feedback& f) { f.subject = "abc"; }},
        {"long subject", [](Feedback& f) { f.subject = QString(121, 'x'); }},
        {"short message", [](Feedback& f) { f.message = "too short"; }},
        {"two words", [](Feedback& f) { f.message = QString(12, 'a') + " " + QString(12, 'b'); }},
        {"four links", [](Feedback& f) { f.subject = "www.a www.b www.c www.d"; }},
        {"bad address", [](Feedback& f) { f.replyEmail = "me@example"; }},
    };
    for (const auto& [name, change] : breaks) {
        Feedback f = readyMessage();
        change(f);
        EXPECT_FALSE(f.isReadyToSend()) << name;
    }
    // Spaces alone trim to an empty address, which is still allowed.
    Feedback spaced = readyMessage();
    spaced.replyEmail = "   ";
    EXPECT_TRUE(spaced.isReadyToSend());
}

// Text fields are trimmed at the ends but keep inner newlines. A blank address adds no key, giving
// 6 entries, and the third context value is in neither map.
TEST(FeedbackTest, ThePayloadHoldsTrimmedTextAndOnlyTheMembersThatApply) {
    const FeedbackContext facts{"1.4 (27)", "12.0", "Debian"};
    Feedback f = readyMessage();
    f.subject = "  Crop\nis off \n";
    f.message = "\tLine one\nline two  ";
    f.replyEmail = "   ";
    auto body = f.payload("ID", facts);
    const std::map<QString, QString> expected{{"install_id", "ID"},        {"kind", "bug"},
                                              {"subject", "Crop\nis off"}, {"message", "Line one\nline two"},
                                              {"app_version", "1.4 (27)"}, {"macos_version", "12.0"}};
    EXPECT_EQ(body, expected);

    // With no kind the payload says "other". A non-blank address is sent trimmed, and a screenshot
    // adds its bytes base64-encoded, making 8 entries.
    f.kind.reset();
    f.replyEmail = " me@example.com ";
    f.screenshot = QByteArray("\xFF\xD8\xFF?", 4);
    body = f.payload("ID", facts);
    EXPECT_EQ(body["kind"], "other");
    EXPECT_EQ(body["reply_email"], "me@example.com");
    EXPECT_EQ(body["image_jpeg_base64"], "/9j/Pw==");
    EXPECT_EQ(body.size(), 8u);
}

}  // namespace
}  // namespace pelmora
