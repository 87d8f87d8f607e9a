/*
 * Keeps the window's remembered state in Qt's native user settings under "mirelta"/"mirelta": the
 * last folder, a list of recent folders and the rebuild-on-save flag. Paths are stored as the raw
 * bytes of their native string and read back from those bytes unchanged. Each function opens its
 * own QSettings object.
 */
#include "window_settings.h"

#include <QSettings>

namespace {

// The folder is kept as its bytes, so a name that is not UTF-8 comes back unchanged.
const QString kFolderKey = QStringLiteral("folder");
const QString kRebuildKey = QStringLiteral("rebuildOnSave");
const QString kRecentKey = QStringLiteral("recentFolders");

QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "mirelta", "mirelta");
}

}  // namespace

std::optional<std::filesystem::path> rememberedFolder()
{
    const QByteArray bytes = settings().value(kFolderKey).toByteArray();
    // An empty stored value, which is also what a missing key gives, means that no folder is
    // remembered.
    if (bytes.isEmpty())
        return std::nullopt;
    return std::filesystem::path(bytes.toStdString());
}

void rememberFolder(const ResolvedFolder& folder)
{
    const std::string& path = folder.absolute.native();
    const QByteArray bytes(path.data(), qsizetype(path.size()));
    QSettings kept = settings();
    kept.setValue(kFolderKey, bytes);
    // The new folder goes first, and earlier entries follow in their stored order, skipping its
    // own copy and stopping at kMaxRecentFolders: remembering B over [A, B, C] gives [B, A, C].
    QList<QByteArray> recent{bytes};
    for (const QVariant& earlier : kept.value(kRecentKey).toList())
        if (earlier.toByteArray() != bytes && recent.size() < kMaxRecentFolders)
            recent << earlier.toByteArray();
    QVariantList values;
    for (const QByteArray& one : recent)
        values << one;
    kept.setValue(kRecentKey, values);
}

std::vector<std::filesystem::path> recentFolders()
{
    std::vector<std::filesystem::path> folders;
    for (const QVariant& value : settings().value(kRecentKey).toList())
        if (!value.toByteArray().isEmpty() && int(folders.size()) < kMaxRecentFolders)
            folders.emplace_back(value.toByteArray().toStdString());
    return folders;
}

bool rememberedRebuildOnSave()
{
    return settings().value(kRebuildKey, false).toBool();
}

void rememberRebuildOnSave(bool on)
{
    settings().setValue(kRebuildKey, on);
}
