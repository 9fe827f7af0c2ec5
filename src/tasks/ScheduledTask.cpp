#include "tasks/ScheduledTask.h"

#include <limits>

namespace tasks {

qint64 intervalMinutes(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Far beyond any interval typed in five characters, and small enough that × 60 cannot overflow.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 120;
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min(limit, value * 10 + (text[i].unicode() - '0'));
    return negative ? -value : value;
}

QString refusalOfNewTask(const QString& command, const QString& interval)
{
    if (command.isEmpty())
        return QStringLiteral("执行指令不能为空");
    if (interval.isEmpty())
        return QStringLiteral("执行时间不能为空");
    if (intervalMinutes(interval) < MinimumMinutes)
        return QStringLiteral("执行时间过小，最小不能低于3分钟");
    if (command.trimmed().isEmpty())
        return QStringLiteral("执行指令不能为空");
    // A second line would reach the server as a command of its own, and break the task file.
    if (command.contains(QLatin1Char('\n')) || command.contains(QLatin1Char('\r')))
        return QStringLiteral("执行指令只能是一行");
    for (QChar c : interval)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("执行时间只能是整数分钟");
    return {};
}

} // namespace tasks
