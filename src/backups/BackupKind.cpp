/*
 * Converts backup kinds to their display texts and back, and builds and parses archive file names
 * that carry the time to the second and the kind text. parseArchiveName accepts only names whose
 * time is valid and whose kind text is known.
 */
#include "backups/BackupKind.h"

#include <QRegularExpression>

namespace backups {
namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

} // namespace

QString kindText(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Full:
        return QStringLiteral("完整备份");
    case BackupKind::WorldsOnly:
        return QStringLiteral("仅存档");
    case BackupKind::PreRestore:
        return QStringLiteral("恢复前自动备份");
    }
    return {};
}

std::optional<BackupKind> kindFromText(const QString& text)
{
    // Reverse lookup by comparing the text with each kind's text; an unknown text gives nullopt.
    for (BackupKind kind : {BackupKind::Full, BackupKind::WorldsOnly, BackupKind::PreRestore})
        if (kindText(kind) == text)
            return kind;
    return std::nullopt;
}

QString scopeText(BackupScope scope)
{
    return kindText(scope == BackupScope::Full ? BackupKind::Full : BackupKind::WorldsOnly);
}

QString archiveName(const QDateTime& time, BackupKind kind, int sequence)
{
    QString name = time.toString(TimeFormat) + QLatin1Char('_') + kindText(kind);
    // Sequence 1 adds no suffix; the third archive of one second gets "_3" before ".zip".
    if (sequence > 1)
        name += QLatin1Char('_') + QString::number(sequence);
    return name + QStringLiteral(".zip");
}

std::optional<ArchiveName> parseArchiveName(const QString& fileName)
{
    // The kind group excludes "_" and ".", so the optional "_N" is parsed apart; N is matched but
    // not returned. Digits forming no real date, such as month 13, fail isValid.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})_([^_.]+)(?:_(\\d+))?\\.zip$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(match.captured(1), TimeFormat);
    const std::optional<BackupKind> kind = kindFromText(match.captured(2));
    if (!time.isValid() || !kind)
        return std::nullopt;
    return ArchiveName{time, *kind};
}

} // namespace backups
