#include "platform/text/Text.h"

#include <optional>

#include <QString>
#include <QStringDecoder>

namespace pelmora::platform {
namespace {

std::optional<QString> decodedUTF8(std::string_view text) {
    // A leading byte-order mark is a character of the text like any other: the decoder
    // would otherwise drop it, making "\uFEFFStudio" equal "Studio".
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString result = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (decoder.hasError()) return std::nullopt;
    return result;
}

}  // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    auto first = decodedUTF8(a);
    auto second = decodedUTF8(b);
    if (!first || !second) return false;
    return first->normalized(QString::NormalizationForm_D) ==
           second->normalized(QString::NormalizationForm_D);
}

}  // namespace pelmora::platform
