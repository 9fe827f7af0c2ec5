/*
 * Works out why a server failed from its console output and turns each cause into a two-line
 * explanation with a remedy. feed() cuts chunks into lines, joining a line split across chunks and
 * capping its length. analyseLine() parses each line and matches it against known signatures. A
 * finding is either reported at once or held in m_pending until the detail that refines it
 * arrives, a new record starts or its line countdown runs out. Findings are kept one per cause in
 * m_found. Their messages wait in m_messages until a chunk ends on a line break or finish() is
 * called; every public entry point locks m_mutex.
 */
#include "console/FailureAnalyzer.h"

#include "console/LogLine.h"

#include <array>

namespace {

// How long a finding waits for the detail that usually follows it.
constexpr int BindDetailLines = 3;    // "The exception was: …" comes next
constexpr int VmDetailLines = 2;      // "Could not reserve enough space for …" comes next
constexpr int TraceDetailLines = 80;  // the cause under a plugin or mod message, in its trace
constexpr int CrashReportLines = 400; // the crash report follows the exception, then its path

// How every signature that must open a message begins. A line whose message starts otherwise is
// done with after one look-up: the flood of ordinary lines costs almost nothing.
constexpr QStringView AnchoredStarts[] = {
    lit(u"You need to agree"), lit(u"**** FAILED"),
    lit(u"***\\* FAILED"),     lit(u"The server has stopped"),
    lit(u"This crash report"), lit(u"There is insufficient"),
    lit(u"Too small"),         lit(u"A single server tick"),
    lit(u"Error: "),           lit(u"Error occurred"),
    lit(u"no main manifest"),  lit(u"Could not reserve"),
    lit(u"Invalid "),          lit(u"Initial heap size"),
    lit(u"Incompatible mod"),  lit(u"Unsupported Java"),
    lit(u"Failed to "),        lit(u"Found duplicate"),
    lit(u"Exception "),        lit(u"Encountered an"),
    lit(u"Missing "),          lit(u"Mod ID: '"),
    lit(u"- Mod '"),           lit(u"Starting Minecraft server"),
};

// A 4096-entry table keyed by the low six bits of a message's first two characters, set for each
// anchored start. A miss proves the message opens with none of them. A hit may be a collision, so
// the full startsWith checks in analyseLine still decide. Example: "Error: " maps 'E' (69) to 5
// and 'r' (114) to 50, giving slot 5 * 64 + 50 = 370.
class StartFilter {
public:
    StartFilter()
    {
        for (QStringView start : AnchoredStarts)
            m_bits[slot(start)] = true;
    }
    // The length test keeps slot() from reading past a one-character message; every anchored start
    // is longer than two characters, so none is lost.
    bool mayStartSignature(QStringView message) const { return message.size() >= 2 && m_bits[slot(message)]; }

private:
    static int slot(QStringView text)
    {
        // Two six-bit fields give 0 to 4095, always inside m_bits.
        return ((text.at(0).unicode() & 63) << 6) | (text.at(1).unicode() & 63);
    }
    std::array<bool, 4096> m_bits{};
};

// "\tat net.minecraft.server.Main.main(Main.java:156)": a stack frame names no failure itself.
bool isStackFrame(QStringView message)
{
    // "..." covers the "... 12 more" line that ends a nested trace.
    return message.startsWith(lit(u"at ")) || message.startsWith(lit(u"..."));
}

const QString JavaSettingsHint = QStringLiteral("（“开服设置”中的“自动查找”会列出本机已安装的 Java）");

// Class file versions run 44 ahead of the Java release: 52 gives 8, 61 gives 17.
int javaOfClassVersion(int classVersion)
{
    return classVersion - 44;
}

// The number after `prefix` in `text` ("class file version 61.0" gives 61), or 0.
int numberAfter(QStringView text, QStringView prefix)
{
    const qsizetype at = text.indexOf(prefix);
    if (at < 0)
        return 0;
    qsizetype i = at + prefix.size();
    int value = 0;
    int digits = 0;
    // Nine digits at most keep value below 10^9, inside int. Reading stops at the first non-digit,
    // such as the '.' of "61.0".
    while (i < text.size() && text.at(i).isDigit() && digits < 9) {
        value = value * 10 + text.at(i).digitValue();
        ++i;
        ++digits;
    }
    // A prefix followed by no digit also gives 0; callers treat 44 or less as unknown.
    return value;
}

// The text between the first `open` and the next `close` after `from`.
QString between(QStringView text, QStringView open, QStringView close, qsizetype from = 0)
{
    const qsizetype start = text.indexOf(open, from);
    if (start < 0)
        return {};
    const qsizetype begin = start + open.size();
    const qsizetype end = text.indexOf(close, begin);
    // Without a closing text the rest after `open` is taken, so a line cut short still yields its
    // tail. A missing `open` gives an empty string.
    return end < 0 ? text.mid(begin).trimmed().toString() : text.mid(begin, end - begin).trimmed().toString();
}

QString fileNameOf(QStringView path)
{
    // Whichever separator comes last wins, so Windows and Unix paths both work; with neither, cut
    // is -1 and the whole path is returned.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1).toString();
}

FailureFinding finding(FailureCause cause, const QString& happened, const QString& remedy,
                       bool restartCannotHelp = false)
{
    return {cause, happened, remedy, restartCannotHelp};
}

// "UnsupportedClassVersionError: x has been compiled by a more recent version of the Java Runtime
// (class file version 61.0), this version of the Java Runtime only recognizes class file versions up
// to 52.0", or the Java 6/7 form "Unsupported major.minor version 52.0".
std::optional<FailureFinding> javaTooOld(QStringView message, const QString& subject)
{
    const int needed = numberAfter(message, lit(u"class file version "));
    const int runs = numberAfter(message, lit(u"versions up to "));
    const int oldForm = numberAfter(message, lit(u"Unsupported major.minor version "));
    const QString what = subject.isEmpty() ? QStringLiteral("核心或插件") : subject;
    // The full form needs both numbers: 61 and 52 give "Java 17 … only up to Java 8 (52.0)". It is
    // tried before the old form.
    if (needed > 44 && runs > 44) {
        const int java = javaOfClassVersion(needed);
        return finding(FailureCause::JavaTooOld,
                       QStringLiteral("%1需要 Java %2（类版本 %3.0），当前 Java 只支持到 Java %4（%5.0）")
                           .arg(what)
                           .arg(java)
                           .arg(needed)
                           .arg(javaOfClassVersion(runs))
                           .arg(runs),
                       QStringLiteral("在“开服设置”中换用 Java %1 或更高版本%2，本机没有时请先安装")
                           .arg(java)
                           .arg(JavaSettingsHint),
                       true);
    }
    if (oldForm > 44) {
        const int java = javaOfClassVersion(oldForm);
        return finding(
            FailureCause::JavaTooOld,
            QStringLiteral("%1需要 Java %2（类版本 %3.0）或更高，当前 Java 版本过低")
                .arg(what)
                .arg(java)
                .arg(oldForm),
            QStringLiteral("在“开服设置”中换用 Java %1 或更高版本%2").arg(java).arg(JavaSettingsHint), true);
    }
    // Last resort when the error names no readable version.
    if (message.contains(lit(u"UnsupportedClassVersionError")))
        return finding(FailureCause::JavaTooOld, what + QStringLiteral("需要比当前更新的 Java"),
                       QStringLiteral("在“开服设置”中换用更新的 Java") + JavaSettingsHint, true);
    return std::nullopt;
}

// What a plugin's trace says about why it did not load; empty when it says nothing known.
QString pluginCause(QStringView message)
{
    if (message.contains(lit(u"UnknownDependencyException"))) {
        // Paper: "Unknown/missing dependency plugins: [GCore]. Please download …"; Bukkit before
        // 1.17: "org.bukkit.plugin.UnknownDependencyException: ProtocolLib".
        QString names = between(message, lit(u"dependency plugins: ["), lit(u"]"));
        // Older form: the text after the exception name, whose length is 26, with the colon
        // removed, e.g. "ProtocolLib".
        if (names.isEmpty())
            names = message.mid(message.indexOf(lit(u"UnknownDependencyException")) + 26)
                        .toString()
                        .remove(QLatin1Char(':'))
                        .trimmed();
        return names.isEmpty() ? QStringLiteral("缺少它依赖的插件")
                               : QStringLiteral("缺少它依赖的插件 %1").arg(names);
    }
    if (message.contains(lit(u"Cannot find main class")))
        return QStringLiteral("插件文件中找不到 plugin.yml 指定的主类 %1")
            .arg(between(message, lit(u"`"), lit(u"'")));
    if (message.contains(lit(u"does not contain plugin.yml")) ||
        message.contains(lit(u"InvalidDescriptionException")))
        return QStringLiteral("插件文件中没有有效的 plugin.yml（不是 Bukkit 插件或文件已损坏）");
    if (message.contains(lit(u"UnsupportedClassVersionError"))) {
        const int needed = numberAfter(message, lit(u"class file version "));
        return needed > 44
                   ? QStringLiteral("它需要 Java %1，当前 Java 版本过低").arg(javaOfClassVersion(needed))
                   : QStringLiteral("它需要更新的 Java");
    }
    if (message.contains(lit(u"ZipException")) || message.contains(lit(u"zip END header not found")))
        return QStringLiteral("插件文件已损坏");
    return {};
}

FailureFinding pluginFinding(const QString& file, const QString& cause)
{
    const QString happened = QStringLiteral("插件 %1 没有加载").arg(file) +
                             (cause.isEmpty() ? QString() : QStringLiteral("：") + cause);
    QString remedy;
    // The remedy follows the cause text built by pluginCause() or by the same-line case in
    // analyseLine; an empty cause gets the re-download remedy.
    if (cause.startsWith(QStringLiteral("缺少它依赖的插件")))
        remedy = QStringLiteral("下载并放入它依赖的插件（plugins 文件夹），或移除 %1").arg(file);
    else if (cause.contains(QStringLiteral("Java")))
        remedy = QStringLiteral("换用适合 %1 的插件版本，或在“开服设置”中换用更新的 Java").arg(file);
    else
        remedy = QStringLiteral("重新下载与服务器版本相符的 %1，或从 plugins 文件夹移除它").arg(file);
    return finding(FailureCause::PluginLoadFailed, happened, remedy);
}

// Forge: "\tMod ID: 'architectury', Requested by: 'rei', Expected range: '[9.1.12,)', Actual
// version: '[MISSING]'".
std::optional<FailureFinding> forgeDependency(QStringView message)
{
    if (!message.startsWith(lit(u"Mod ID: '")))
        return std::nullopt;
    const QString mod = between(message, lit(u"Mod ID: '"), lit(u"'"));
    const QString by = between(message, lit(u"Requested by: '"), lit(u"'"));
    const QString range = between(message, lit(u"Expected range: '"), lit(u"'"));
    const QString actual = between(message, lit(u"Actual version: '"), lit(u"'"));
    // "[MISSING]" chooses the wording for a mod that is absent; otherwise the version found is
    // named.
    const QString happened =
        actual == QStringLiteral("[MISSING]")
            ? QStringLiteral("模组 %1 需要模组 %2（版本 %3），但服务器中没有它").arg(by, mod, range)
            : QStringLiteral("模组 %1 需要 %2 的版本 %3，服务器中的是 %4").arg(by, mod, range, actual);
    return finding(FailureCause::ModLoadFailed, happened,
                   QStringLiteral("在 mods 文件夹中放入符合要求的 %1，或移除 %2").arg(mod, by));
}

// Fabric: "\t - Mod 'Ad Astra' (ad_astra) 1.15.19 requires any version of fabric-api, which is
// missing!" or "… requires version 1.20.1 of 'Minecraft' (minecraft), but only the wrong version is
// present: 1.19.2!".
std::optional<FailureFinding> fabricDependency(QStringView message)
{
    const qsizetype requires_ = message.indexOf(lit(u" requires "));
    if (!message.startsWith(lit(u"- Mod '")) || requires_ < 0)
        return std::nullopt;
    const QString mod = between(message, lit(u"- Mod '"), lit(u"'"));
    // 10 is the length of " requires ". need is everything after it, e.g. "any version of
    // fabric-api, which is missing!", which the missing case cuts to "any version of fabric-api".
    const QString need = message.mid(requires_ + 10).toString();
    const qsizetype missing = need.indexOf(QStringLiteral(", which is missing"));
    const qsizetype wrong = need.indexOf(QStringLiteral(", but only the wrong version"));
    QString happened;
    if (missing >= 0)
        happened = QStringLiteral("模组 %1 需要 %2，但服务器中没有它").arg(mod, need.left(missing));
    else if (wrong >= 0)
        happened =
            QStringLiteral("模组 %1 需要 %2，服务器中的是 %3")
                .arg(mod, need.left(wrong),
                     need.mid(need.lastIndexOf(QLatin1Char(':')) + 1).remove(QLatin1Char('!')).trimmed());
    else
        happened = QStringLiteral("模组 %1 需要 %2").arg(mod, need);
    // Only a wrong game version gets the remedy of changing the mod; a missing or wrong dependency
    // gets the one of adding it.
    const QString remedy =
        wrong >= 0 && need.contains(QStringLiteral("'Minecraft'"))
            ? QStringLiteral("换用适合这个游戏版本的 %1，或移除它").arg(mod)
            : QStringLiteral("在 mods 文件夹中放入 %1 需要的模组或加载器版本，或移除 %1").arg(mod);
    return finding(FailureCause::ModLoadFailed, happened, remedy);
}

const QString ModGenericRemedy =
    QStringLiteral("查看上方日志中列出的模组，补齐缺少的前置模组、删除重复的模组，"
                   "并换用与游戏版本和加载器相符的模组");

} // namespace

QString failureCauseName(FailureCause cause)
{
    switch (cause) {
    case FailureCause::JavaTooOld:
        return QStringLiteral("Java版本过低");
    case FailureCause::JavaTooNew:
        return QStringLiteral("Java版本过高");
    case FailureCause::PortTaken:
        return QStringLiteral("端口被占用");
    case FailureCause::EulaNotAccepted:
        return QStringLiteral("未同意EULA");
    case FailureCause::OutOfMemory:
        return QStringLiteral("内存不足");
    case FailureCause::CoreJarBroken:
        return QStringLiteral("核心文件损坏");
    case FailureCause::PluginLoadFailed:
        return QStringLiteral("插件加载失败");
    case FailureCause::ModLoadFailed:
        return QStringLiteral("模组加载失败");
    case FailureCause::ServerNotResponding:
        return QStringLiteral("服务器无响应");
    case FailureCause::WorldLocked:
        return QStringLiteral("存档被占用");
    case FailureCause::WorldCorrupt:
        return QStringLiteral("存档损坏");
    case FailureCause::ServerCrashed:
        return QStringLiteral("服务器崩溃");
    }
    // A value outside the listed enumerators gives an empty name.
    return {};
}

ConsoleLines failureMessage(const FailureFinding& finding)
{
    // Two lines, each a label in the problem colour followed by ordinary text ending in "\r\n".
    return {{consolecolor::Problem, QStringLiteral("错误分析: ")},
            {consolecolor::Ordinary, failureCauseName(finding.cause) + QStringLiteral("：") +
                                         finding.happened + QStringLiteral("\r\n")},
            {consolecolor::Problem, QStringLiteral("纠正错误: ")},
            {consolecolor::Ordinary, finding.remedy + QStringLiteral("\r\n")}};
}

ConsoleLines FailureAnalyzer::feed(const QString& chunk)
{
    std::lock_guard lock(m_mutex);
    qsizetype from = 0;
    for (qsizetype end = chunk.indexOf(QLatin1Char('\n')); end >= 0;
         from = end + 1, end = chunk.indexOf(QLatin1Char('\n'), from)) {
        const QStringView piece = QStringView(chunk).mid(from, end - from);
        // With nothing carried over, the piece is analysed straight from the chunk, cut to
        // MaxLineChars, without being copied.
        if (m_partial.isEmpty()) {
            analyseLine(piece.left(MaxLineChars));
        } else {
            // The carried text and this chunk's start of the line form one line. Only its first
            // MaxLineChars characters are kept, so an endless line cannot grow the buffer.
            if (m_partial.size() < MaxLineChars)
                m_partial += piece.left(MaxLineChars - m_partial.size());
            analyseLine(m_partial);
            m_partial.clear();
        }
    }
    // Text after the last '\n' waits for the next chunk, again capped; once m_partial is full, the
    // rest of that line is dropped.
    if (from < chunk.size() && m_partial.size() < MaxLineChars)
        m_partial += QStringView(chunk).mid(from, MaxLineChars - m_partial.size());
    // Messages stay queued while a line is still open and come out with the first chunk that ends
    // on '\n', or with finish().
    return takeMessages(chunk.endsWith(QLatin1Char('\n')));
}

ConsoleLines FailureAnalyzer::finish()
{
    std::lock_guard lock(m_mutex);
    // The last line may lack its '\n'. Releasing the pending finding reports it even though its
    // detail never came.
    if (!m_partial.isEmpty()) {
        analyseLine(m_partial);
        m_partial.clear();
    }
    releasePending();
    return takeMessages(true);
}

void FailureAnalyzer::reset()
{
    std::lock_guard lock(m_mutex);
    m_partial.clear();
    m_pending.reset();
    m_found.clear();
    m_messages.clear();
    // The port is cleared too, so a bind failure in the next run does not name the previous run's
    // port.
    m_lastPort.clear();
}

QList<FailureCause> FailureAnalyzer::causesFound() const
{
    std::lock_guard lock(m_mutex);
    QList<FailureCause> causes;
    for (const FailureFinding& found : m_found)
        causes.append(found.cause);
    // In the order the causes were first reported.
    return causes;
}

std::optional<FailureCause> FailureAnalyzer::causeRestartCannotHelp() const
{
    std::lock_guard lock(m_mutex);
    // The first finding with the flag wins, in report order.
    for (const FailureFinding& found : m_found) {
        if (found.restartCannotHelp)
            return found.cause;
    }
    // A finding still waiting for its detail counts too: the process may end before the detail.
    if (m_pending && m_pending->finding.restartCannotHelp)
        return m_pending->finding.cause;
    return std::nullopt;
}

ConsoleLines FailureAnalyzer::takeMessages(bool lineEnded)
{
    // The queue is handed over and emptied in one step.
    if (!lineEnded || m_messages.isEmpty())
        return {};
    return std::exchange(m_messages, {});
}

bool FailureAnalyzer::reported(FailureCause cause) const
{
    for (const FailureFinding& found : m_found) {
        if (found.cause == cause)
            return true;
    }
    return false;
}

void FailureAnalyzer::report(const FailureFinding& found)
{
    // One finding per cause: a later one of the same cause is ignored, even a more detailed one.
    if (reported(found.cause))
        return;
    // The crash that follows a failure already explained (the port, the world lock) is its
    // consequence; a second message would only bury the first.
    if (found.cause == FailureCause::ServerCrashed && !m_found.isEmpty())
        return;
    m_found.append(found);
    m_messages += failureMessage(found);
}

void FailureAnalyzer::hold(const FailureFinding& found, int lines, bool endsAtNextRecord)
{
    if (reported(found.cause))
        return;
    // When the same cause is already pending, the earlier finding and its countdown are kept.
    if (m_pending && m_pending->finding.cause == found.cause)
        return;
    // A crash waits for its report; a more specific cause that shows meanwhile replaces it.
    if (m_pending && m_pending->finding.cause == FailureCause::ServerCrashed)
        m_pending.reset();
    releasePending();
    m_pending = Pending{found, lines, endsAtNextRecord, QString()};
}

void FailureAnalyzer::holdPlugin(const QString& file)
{
    hold(pluginFinding(file, QString()), TraceDetailLines, true);
    // hold() returns early when the cause was already reported, and m_pending may then be another
    // finding, so the subject is set only on a pending plugin finding.
    if (m_pending && m_pending->finding.cause == FailureCause::PluginLoadFailed)
        m_pending->subject = file;
}

void FailureAnalyzer::releasePending()
{
    if (!m_pending)
        return;
    // m_pending is emptied before report(), so nothing is pending afterwards whether or not
    // report() keeps the finding.
    const FailureFinding found = m_pending->finding;
    m_pending.reset();
    report(found);
}

void FailureAnalyzer::analyseLine(QStringView raw)
{
    const LogLine line = parseLogLine(raw);
    if (m_pending) {
        // The release comes before this line is examined. A line that starts a new record, or that
        // comes after the countdown ran out, cannot complete the held finding, which goes out in
        // its generic form. With 3 lines, the fourth line after the hold releases it.
        const bool newRecord = line.prefixed && m_pending->endsAtNextRecord;
        if (newRecord || --m_pending->linesLeft < 0)
            releasePending();
    }
    const QStringView message = line.message;
    if (message.isEmpty())
        return;
    // A player cannot make the server log a warning, an error or a line without a log prefix: the
    // signatures that may stand inside a line are only looked for there.
    const bool mayQuote = line.level == LogLevel::Info;
    static const StartFilter startFilter;
    // With nothing pending, an Info line or a stack frame whose first two characters miss the
    // filter ends here. Other warnings and errors go on to the in-line checks. While a finding is
    // pending every line goes on, since its detail may be a frame or plain text.
    if (!m_pending && !startFilter.mayStartSignature(message) && (mayQuote || isStackFrame(message)))
        return;
    if (isChat(line))
        return;
    // Always false for Info lines, so text quoted in an ordinary line cannot raise an in-line
    // signature.
    const auto contains = [&](QStringView needle) { return !mayQuote && message.contains(needle); };

    // ---- Details that complete a finding held back ----
    if (m_pending) {
        // A reference, so rewriting happened and remedy changes the pending finding just before it
        // is released.
        FailureFinding& held = m_pending->finding;
        switch (held.cause) {
        case FailureCause::PortTaken:
            if (message.contains(lit(u"Cannot assign requested address"))) {
                held.happened = QStringLiteral(
                    "server.properties 中的 server-ip 不是这台机器的地址，服务器无法在它上面监听");
                held.remedy =
                    QStringLiteral("在“服务器设置”中把 server-ip 留空（监听本机所有地址），或填写本机的地址");
                releasePending();
                return;
            }
            // This confirms the generic port finding as it stands; returning keeps the in-line
            // "Address already in use" check below from running.
            if (message.contains(lit(u"Address already in use"))) {
                releasePending();
                return;
            }
            break;
        case FailureCause::OutOfMemory:
            if (message.startsWith(lit(u"Could not reserve enough space")) ||
                message.startsWith(lit(u"Invalid maximum heap"))) {
                // Dropping the generic VM finding lets the checks below report the sized or
                // invalid-heap finding from this same line.
                m_pending.reset();
                break; // described below, from this line
            }
            if (message.startsWith(lit(u"Too small")) || message.startsWith(lit(u"Initial heap size"))) {
                // The JVM's own message is quoted in the finding.
                held.happened = QStringLiteral("分配内存的参数有误（%1）").arg(message);
                held.remedy =
                    QStringLiteral("在“开服设置”和后置参数中检查内存设置：最小内存不能大于最大内存");
                releasePending();
                return;
            }
            break;
        case FailureCause::PluginLoadFailed: {
            const QString cause = pluginCause(message);
            if (!cause.isEmpty()) {
                // The file name comes from the subject recorded by holdPlugin().
                held = pluginFinding(m_pending->subject, cause);
                releasePending();
                return;
            }
            break;
        }
        case FailureCause::ModLoadFailed: {
            std::optional<FailureFinding> detail = forgeDependency(message);
            if (!detail)
                detail = fabricDependency(message);
            if (detail) {
                // The detailed Forge or Fabric finding replaces the generic mod message before it
                // is reported.
                held = *detail;
                releasePending();
                return;
            }
            break;
        }
        case FailureCause::ServerCrashed:
            if (message.contains(lit(u"session.lock"))) {
                // Dropping the crash lets the world-lock check below report WorldLocked instead.
                m_pending.reset();
                break; // the world lock below
            }
            if (message.startsWith(lit(u"This crash report has been saved to:"))) {
                // The generic crash is replaced by the crash-report finding below, which names the
                // saved path.
                m_pending.reset();
                break; // reported below with its path
            }
            break;
        default:
            break;
        }
    }

    // ---- Lines that start with their signature ----
    if (message.startsWith(lit(u"Starting Minecraft server on "))) {
        // "Starting Minecraft server on *:25565" gives "25565". It is kept for the bind failure
        // that may follow and produces no finding itself.
        m_lastPort = message.mid(message.lastIndexOf(QLatin1Char(':')) + 1).trimmed().toString();
        return;
    }
    if (message.startsWith(lit(u"You need to agree to the EULA"))) {
        report(finding(
            FailureCause::EulaNotAccepted,
            QStringLiteral("服务器要求先同意 Minecraft 最终用户许可协议（EULA），没有同意就不会启动"),
            QStringLiteral("打开服务器文件夹中的 eula.txt，把 eula=false 改为 eula=true，保存后重新开服"),
            true));
        return;
    }
    if (message.startsWith(lit(u"**** FAILED TO BIND TO PORT")) ||
        message.startsWith(lit(u"***\\* FAILED TO BIND TO PORT"))) {
        // The leading space lets the same text read well with or without a known port.
        const QString port = m_lastPort.isEmpty() ? QString() : QStringLiteral(" ") + m_lastPort;
        hold(finding(FailureCause::PortTaken,
                     QStringLiteral("服务器端口%1已被其它程序占用（可能是另一个仍在运行的服务器）").arg(port),
                     QStringLiteral("关闭占用端口%1的程序，或在“服务器设置”中更换 server-port 后重新开服")
                         .arg(port),
                     true),
             BindDetailLines, false);
        return;
    }
    if (message.startsWith(lit(u"The server has stopped responding!")) ||
        message.startsWith(lit(u"A single server tick took ")) ||
        contains(lit(u"detected that a single server tick took "))) {
        // "… tick took 60.00 seconds" gives "60.00"; without that text the generic wording is
        // used.
        const QString seconds = between(message, lit(u"tick took "), lit(u" seconds"));
        report(finding(
            FailureCause::ServerNotResponding,
            seconds.isEmpty()
                ? QStringLiteral("服务器主线程卡住，看门狗判定服务器已停止响应")
                : QStringLiteral("服务器的一个刻（tick）用了 %1 秒，看门狗判定服务器已停止响应").arg(seconds),
            QStringLiteral(
                "查看随后打印的线程堆栈中出现的插件或模组，更新或移除它；也可以减少实体、区块加载等负载")));
        return;
    }
    if (message.startsWith(lit(u"Error: Unable to access jarfile ")) ||
        message.startsWith(lit(u"Error: Invalid or corrupt jarfile "))) {
        const bool corrupt = message.contains(lit(u"corrupt"));
        // 8 is the length of "jarfile ", and only the file name of the path is shown.
        const QString jar = fileNameOf(message.mid(message.indexOf(lit(u"jarfile ")) + 8).trimmed());
        report(finding(FailureCause::CoreJarBroken,
                       corrupt ? QStringLiteral("核心文件 %1 已损坏或不是有效的 jar 文件").arg(jar)
                               : QStringLiteral("Java 无法读取核心文件 %1").arg(jar),
                       corrupt ? QStringLiteral("重新下载核心文件（下载不完整的文件也会这样），放入服务器文件"
                                                "夹后在“开服设置”中重新选择")
                               : QStringLiteral("确认核心文件存在且可以读取，并在“开服设置”中重新选择核心"),
                       true));
        return;
    }
    if (message.startsWith(lit(u"no main manifest attribute")) ||
        message.startsWith(lit(u"Error: Could not find or load main class"))) {
        report(finding(
            FailureCause::CoreJarBroken,
            QStringLiteral("核心文件不是可以直接启动的服务器核心（找不到启动入口）"),
            QStringLiteral("换用完整的服务器核心：安装器生成的文件或下载页中的核心，而不是安装器或模组本身"),
            true));
        return;
    }
    if (message.startsWith(lit(u"Error occurred during initialization of VM"))) {
        // Held for two lines so the JVM's next line can name the real memory problem.
        hold(finding(FailureCause::OutOfMemory,
                     QStringLiteral("Java 虚拟机没能启动（通常是分配的内存无法满足）"),
                     QStringLiteral("在“开服设置”中调小分配内存，或换用 64 位 Java"), true),
             VmDetailLines, false);
        return;
    }
    if (message.startsWith(lit(u"Could not reserve enough space for "))) {
        const int kb = numberAfter(message, lit(u"space for "));
        // numberAfter stops at the unit: "space for 1048576KB" gives 1048576, shown as 1024 MB.
        // Without a number, generic wording is used.
        const QString size = kb > 0 ? QStringLiteral(" %1 MB ").arg(kb / 1024) : QStringLiteral("所需的");
        report(finding(
            FailureCause::OutOfMemory,
            QStringLiteral("Java 无法预留%1堆内存（32 位 Java 最多约 1.5 GB，或本机可用内存不足）").arg(size),
            QStringLiteral("在“开服设置”中调小分配内存，或换用 64 位 Java"), true));
        return;
    }
    if (message.startsWith(lit(u"Invalid maximum heap size")) ||
        message.startsWith(lit(u"Invalid initial heap size"))) {
        report(finding(
            FailureCause::OutOfMemory,
            QStringLiteral("分配内存的参数无效（%1）")
                .arg(message.mid(message.indexOf(QLatin1Char(':')) + 1).trimmed()),
            QStringLiteral("在“开服设置”中填写合理的分配内存（单位 MB，只写数字，且不超过本机内存）"), true));
        return;
    }
    if (message.startsWith(lit(u"There is insufficient memory for the Java Runtime"))) {
        report(finding(FailureCause::OutOfMemory, QStringLiteral("本机可用内存不足，Java 无法继续运行"),
                       QStringLiteral("关闭其它占用内存的程序，或在“开服设置”中调小分配内存"), true));
        return;
    }
    if (message.startsWith(lit(u"Unsupported Java detected ("))) {
        const int classVersion = numberAfter(message, lit(u"detected ("));
        const int upTo = numberAfter(message, lit(u"up to Java "));
        // The class version is turned into a Java release, while upTo already is one.
        report(finding(FailureCause::JavaTooNew,
                       QStringLiteral("当前为 Java %1（%2.0），这个核心只支持到 Java %3")
                           .arg(javaOfClassVersion(classVersion))
                           .arg(classVersion)
                           .arg(upTo),
                       QStringLiteral("在“开服设置”中换用 Java %1 或更低版本%2，或换用更新的核心")
                           .arg(upTo)
                           .arg(JavaSettingsHint),
                       true));
        return;
    }
    // The startsWith test catches the Info form; the contains() forms apply only to warnings and
    // errors.
    if (message.startsWith(lit(u"Failed to check session lock")) ||
        contains(lit(u"Failed to check session lock")) || contains(lit(u"session.lock: already locked")) ||
        (contains(lit(u"session.lock")) && contains(lit(u"another process has locked")))) {
        // The path lies between the first ": " and "session.lock"; it is left out when the line
        // does not contain it.
        const QString path = message.contains(lit(u"session.lock"))
                                 ? between(message, lit(u": "), lit(u"session.lock"))
                                 : QString();
        const QString world = path.isEmpty() ? QString() : QStringLiteral("（") + path + QStringLiteral("）");
        report(finding(
            FailureCause::WorldLocked,
            QStringLiteral("存档%1正被另一个服务器或程序使用（session.lock 已被锁定）").arg(world),
            QStringLiteral(
                "关闭正在使用这个存档的另一个服务器（也可能是上次没有关掉的服务器进程），然后重新开服")));
        return;
    }
    if (message.startsWith(lit(u"Exception reading ")) && message.contains(lit(u"level.dat"))) {
        // 18 is the length of "Exception reading ", so the rest is the file's path.
        report(finding(FailureCause::WorldCorrupt,
                       QStringLiteral("存档文件 %1 无法读取（已损坏）").arg(message.mid(18).trimmed()),
                       QStringLiteral("关闭服务器，先备份存档，再用同一文件夹中的 level.dat_old 替换 "
                                      "level.dat，或从备份恢复存档")));
        return;
    }
    if (message.startsWith(lit(u"This crash report has been saved to:"))) {
        // 36 is the length of the prefix. The path is shown from its crash-reports folder on when
        // present, else as a file name. report() skips this crash if another cause was already
        // found.
        const QString path = message.mid(36).trimmed().toString();
        const qsizetype folder = path.lastIndexOf(QStringLiteral("crash-reports"));
        const QString shown = folder >= 0 ? path.mid(folder) : fileNameOf(path);
        report(
            finding(FailureCause::ServerCrashed, QStringLiteral("服务器崩溃，崩溃报告已保存为 %1").arg(shown),
                    QStringLiteral(
                        "在“服务器文件”中打开 %1，按报告中的异常和出现的插件或模组名查找原因，更新或移除它")
                        .arg(shown)));
        return;
    }
    if (message.startsWith(lit(u"Encountered an unexpected exception")) ||
        message.startsWith(lit(u"Exception in server tick loop")) ||
        message.startsWith(lit(u"Failed to start the minecraft server"))) {
        // Held for up to 400 lines so the report path, a world lock or a more specific cause can
        // take its place. Unlike most start-up failures it is not marked as one a restart cannot
        // help.
        hold(finding(FailureCause::ServerCrashed, QStringLiteral("服务器遇到未处理的异常而停止"),
                     QStringLiteral("查看上方异常中出现的插件或模组名，更新或移除它；服务器文件夹的 "
                                    "crash-reports 中有崩溃报告")),
             CrashReportLines, false);
        return;
    }
    if (message.startsWith(lit(u"Missing or unsupported mandatory dependencies")) ||
        message.startsWith(lit(u"Incompatible mods found!")) ||
        message.startsWith(lit(u"Incompatible mod set!"))) {
        // Held for up to 80 lines so a Forge or Fabric dependency line can replace the generic
        // text.
        hold(finding(FailureCause::ModLoadFailed,
                     QStringLiteral("有模组缺少它需要的前置模组，或与游戏、加载器版本不符"),
                     ModGenericRemedy),
             TraceDetailLines, false);
        return;
    }
    if (message.startsWith(lit(u"Missing mandatory dependencies: "))) {
        // 32 is the length of "Missing mandatory dependencies: ".
        report(finding(FailureCause::ModLoadFailed,
                       QStringLiteral("缺少前置模组 %1").arg(message.mid(32).trimmed()),
                       QStringLiteral("在 mods 文件夹中放入缺少的前置模组，或移除需要它的模组")));
        return;
    }
    if (message.startsWith(lit(u"Found duplicate mods")) || contains(lit(u"DuplicateModsFoundException"))) {
        report(finding(FailureCause::ModLoadFailed,
                       QStringLiteral("mods 文件夹中有重复的模组（同一个模组有两个文件）"),
                       QStringLiteral("在 mods 文件夹中只保留每个模组的一个版本")));
        return;
    }

    // ---- Signatures inside a line: warnings, errors and the JVM's own lines only ----
    if (mayQuote)
        return;
    const qsizetype pluginAt = message.indexOf(lit(u"Could not load '"));
    if (pluginAt >= 0) {
        // The search starts at the match, so "Could not load 'plugins\Clans.jar' …" gives the file
        // "Clans.jar".
        const QString path = between(message, lit(u"Could not load '"), lit(u"'"), pluginAt);
        const QString file = fileNameOf(path);
        // 2011: "Could not load 'plugins\Clans.jar' in folder 'plugins': SimpleClans" names the
        // dependency on the same line.
        const QString sameLine = message.contains(lit(u"': "))
                                     ? message.mid(message.lastIndexOf(lit(u"': ")) + 3).trimmed().toString()
                                     : QString();
        if (!sameLine.isEmpty())
            report(pluginFinding(file, QStringLiteral("缺少它依赖的插件 %1").arg(sameLine)));
        else
            holdPlugin(file);
        return;
    }
    if (message.contains(lit(u"MissingModsException"))) {
        // Forge 1.12: "MissingModsException: Mod iceandfire (Ice and Fire) requires [llibrary]".
        const QString mod = between(message, lit(u"Mod "), lit(u" "));
        const QString needs = between(message, lit(u"requires ["), lit(u"]"));
        report(finding(FailureCause::ModLoadFailed,
                       QStringLiteral("模组 %1 需要前置模组 %2，但服务器中没有它").arg(mod, needs),
                       QStringLiteral("在 mods 文件夹中放入 %1，或移除 %2").arg(needs, mod)));
        return;
    }
    if (message.contains(lit(u"AppClassLoader cannot be cast to"))) {
        report(finding(FailureCause::JavaTooNew,
                       QStringLiteral("旧版 Forge（LaunchWrapper）只能在 Java 8 上运行，当前 Java 版本过高"),
                       QStringLiteral("在“开服设置”中换用 Java 8") + JavaSettingsHint, true));
        return;
    }
    if (message.contains(lit(u"Unsupported class file major version "))) {
        // "Unsupported class file major version 65" gives 65, that is Java 21.
        const int classVersion = numberAfter(message, lit(u"major version "));
        report(finding(FailureCause::JavaTooNew,
                       QStringLiteral("核心或模组读不懂 Java %1（类版本 %2）的类文件，当前 Java 对它来说过新")
                           .arg(javaOfClassVersion(classVersion))
                           .arg(classVersion),
                       QStringLiteral("换用核心支持的较旧 Java（例如 Java 17 或 Java 8）%1，或更新核心与模组")
                           .arg(JavaSettingsHint),
                       true));
        return;
    }
    if (message.contains(lit(u"UnsupportedClassVersionError")) ||
        message.contains(lit(u"Unsupported major.minor version"))) {
        // Reported only when javaTooOld() recognises a form, and the line ends here either way.
        if (const std::optional<FailureFinding> found = javaTooOld(message, QString()))
            report(*found);
        return;
    }
    if (message.contains(lit(u"Address already in use"))) {
        // This form names no port, unlike the bind failure above.
        report(finding(FailureCause::PortTaken,
                       QStringLiteral("服务器端口已被其它程序占用（可能是另一个仍在运行的服务器）"),
                       QStringLiteral("关闭占用端口的程序，或在“服务器设置”中更换 server-port 后重新开服"),
                       true));
        return;
    }
    if (message.contains(lit(u"OutOfMemoryError"))) {
        report(finding(FailureCause::OutOfMemory,
                       QStringLiteral("服务器用尽了分配给它的内存（%1）")
                           .arg(message.mid(message.indexOf(lit(u"OutOfMemoryError"))).toString()),
                       QStringLiteral("在“开服设置”中增加分配内存，或减少插件、模组和加载的区块")));
        return;
    }
    if (message.contains(lit(u"ClassNotFoundException: net.minecraft.server.MinecraftServer"))) {
        report(finding(
            FailureCause::CoreJarBroken,
            QStringLiteral("启动器核心找不到它包装的原版服务端文件（minecraft_server.*.jar）"),
            QStringLiteral("把对应版本的原版服务端 jar 放入服务器文件夹，或重新运行安装器生成完整的核心"),
            true));
        return;
    }
}
