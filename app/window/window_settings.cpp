#include "window_settings.h"

#include <QSettings>

namespace {

// The folder is kept as its bytes, so a name that is not UTF-8 comes back unchanged.
const QString kFolderKey = QStringLiteral("folder");
const QString kRebuildKey = QStringLiteral("rebuildOnSave");

QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "mirelta", "mirelta");
}

}  // namespace

std::optional<std::filesystem::path> rememberedFolder()
{
    const QByteArray bytes = settings().value(kFolderKey).toByteArray();
    if (bytes.isEmpty())
        return std::nullopt;
    return std::filesystem::path(bytes.toStdString());
}

void rememberFolder(const ResolvedFolder& folder)
{
    const std::string& bytes = folder.absolute.native();
    settings().setValue(kFolderKey, QByteArray(bytes.data(), qsizetype(bytes.size())));
}

bool rememberedRebuildOnSave()
{
    return settings().value(kRebuildKey, false).toBool();
}

void rememberRebuildOnSave(bool on)
{
    settings().setValue(kRebuildKey, on);
}
