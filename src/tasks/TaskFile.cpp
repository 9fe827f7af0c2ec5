#include "tasks/TaskFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "platform/common/IniFile.h"

#include <QHash>

namespace taskfile {
namespace {

const QString CountSection = QStringLiteral("任务");
const QString CountKey = QStringLiteral("数量");
const QString CommandKey = QStringLiteral("指令");
const QString IntervalKey = QStringLiteral("执行时间");
const QString NoteKey = QStringLiteral("任务备注");

// A value holding a line break would end its line early; it cannot come from the form or the file,
// so it is only a guard.
QString oneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// The values of the three task keys by section, read in one pass; the first occurrence of a key in a
// section wins and values lose their blanks and one pair of quotes, as platform/common/IniFile.h reads them.
// One pass, because a lookup per key would read the whole file again for every task.
QHash<QString, QHash<QString, QString>> taskSections(const QString& text)
{
    QHash<QString, QHash<QString, QString>> sections;
    QHash<QString, QString>* current = nullptr;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.size() >= 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &sections[line.mid(1, line.size() - 2).trimmed().toString().toLower()];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        if (key != CommandKey && key != IntervalKey && key != NoteKey)
            continue;
        if (current->contains(key))
            continue;
        QStringView value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                                  (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
            value = value.mid(1, value.size() - 2);
        current->insert(key, value.toString());
    }
    return sections;
}

} // namespace

QString defaultPath()
{
    return rundir::join(QStringLiteral("panel/task.ini"));
}

QList<ScheduledTask> load(const QString& path)
{
    const FileRead file = readFile(path, ini::MaxFileSize);
    if (!file.ok())
        return {};
    const QString text = codepage::fromGbkExtended(file.bytes);
    const QHash<QString, QHash<QString, QString>> sections = taskSections(text);
    // Sections past the highest one in the file are all empty: a damaged "数量=2000000000" ends there
    // instead of counting for minutes.
    qint64 highest = 0;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        highest = std::max(highest, it.key().toLongLong());
    const qint64 count =
        std::min(tasks::intervalMinutes(ini::valueIn(text, CountSection, CountKey)), highest);
    QList<ScheduledTask> list;
    for (qint64 i = 1; i <= count; ++i) {
        const QHash<QString, QString> section = sections.value(QString::number(i));
        ScheduledTask task;
        task.command = section.value(CommandKey);
        if (task.command.isEmpty())
            continue;
        task.interval = section.value(IntervalKey);
        task.note = section.value(NoteKey);
        task.secondsLeft = tasks::fullCountdown(task);
        list.append(task);
    }
    return list;
}

bool save(const QString& path, const QList<ScheduledTask>& tasks)
{
    if (tasks.isEmpty())
        return false;
    const QString lineEnd = QStringLiteral("\r\n");
    QString text = QLatin1Char('[') + CountSection + QLatin1Char(']') + lineEnd + CountKey +
                   QLatin1Char('=') + QString::number(tasks.size()) + lineEnd;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const ScheduledTask& task = tasks[i];
        text += QLatin1Char('[') + QString::number(i + 1) + QLatin1Char(']') + lineEnd;
        text += CommandKey + QLatin1Char('=') + oneLine(task.command) + lineEnd;
        text += IntervalKey + QLatin1Char('=') + oneLine(task.interval) + lineEnd;
        text += NoteKey + QLatin1Char('=') + oneLine(task.note) + lineEnd;
    }
    return writeFileAtomically(path, codepage::toGbkExtended(text));
}

} // namespace taskfile
