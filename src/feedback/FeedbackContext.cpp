/*
 * Gathers the facts sent with feedback about this build and system. current() reads the bundle's
 * version and build number and the system's version and name. versionText reduces a version text
 * to major.minor, adding .patch only above zero.
 */
#include "feedback/FeedbackContext.h"

#include <QRegularExpression>
#include <QSysInfo>

#include "platform/desktop/BundleInfo.h"

namespace pelmora {

FeedbackContext FeedbackContext::current() {
    // When Qt reports the product version as "unknown", the kernel version is used instead, so
    // "6.1.0-13-amd64" gives 6, 1 and 0, which becomes "6.1".
    const QString product = QSysInfo::productVersion();
    return FeedbackContext{
        appVersionText(platform::BundleInfo::main()),
        versionText(product == QStringLiteral("unknown") ? QSysInfo::kernelVersion() : product),
        QSysInfo::prettyProductName(),
    };
}

QString FeedbackContext::appVersionText(const platform::BundleInfo& info) {
    const QString version = QString::fromStdString(platform::appVersion(info));
    const QString build = QString::fromStdString(platform::appBuildNumber(info));
    return version + QStringLiteral(" (") + build + QLatin1Char(')');
}

QString FeedbackContext::sentWithLine() const {
    return QStringLiteral("Pelmora ") + appVersion + QStringLiteral(" \u00B7 ") + systemName;
}

QString FeedbackContext::versionText(int major, int minor, int patch) {
    QString text = QString::number(major) + QLatin1Char('.') + QString::number(minor);
    if (patch > 0) text += QLatin1Char('.') + QString::number(patch);
    return text;
}

QString FeedbackContext::versionText(const QString& version) {
    // Only the leading digits count, with at most nine per part so toInt cannot overflow. "24.04"
    // captures 24 and 4 and becomes "24.4". A part that is absent captures nothing, and toInt
    // reads that as 0.
    static const QRegularExpression numbers(QStringLiteral("^(\\d{1,9})(?:\\.(\\d{1,9}))?(?:\\.(\\d{1,9}))?"));
    const auto match = numbers.match(version.trimmed());
    if (!match.hasMatch()) return versionText(0, 0, 0);
    return versionText(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

}  // namespace pelmora
