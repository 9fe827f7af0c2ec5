/*
 * Starts a child process with its standard input on one pipe and its output and error on another,
 * then lets callers write input, read output with time limits, wait for the child and collect its
 * exit code. spawn builds the command line, makes both pipes, starts the child suspended with only
 * the pipe client ends inherited, puts it in a kill-on-close job and resumes it; Pipes then owns
 * every handle. readOutput keeps one overlapped read in flight across calls and hands its buffer
 * out piecewise, and wakeReader can break its wait. writeInput spreads a deadline over
 * writeInputPart calls. After collect, waitForEnd returns false.
 */
#include "platform/ChildProcess.h"

#include "platform/Logging.h"
#include "platform/windows/SystemText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>
#include <windows.h>

// The launcher's ends of both pipes are named-pipe server ends opened for overlapped I/O, so that a
// read or a write can wait with a time limit and a read can be woken; the child gets ordinary
// synchronous client ends. Only those two handles are inherited (a handle list), so a child started
// at the same moment on another thread never holds this child's pipe open.
struct ChildProcess::Pipes {
    // The child's process handle; collect closes it and sets it to null, which processEnded reads
    // as ended.
    HANDLE process = nullptr;
    HANDLE input = INVALID_HANDLE_VALUE;
    // Read end for the child's standard output and standard error together.
    HANDLE output = INVALID_HANDLE_VALUE;
    HANDLE wake = nullptr; // auto-reset: one wakeReader, one Woken

    // The reader's state: a read may stay pending from one call to the next.
    OVERLAPPED readOp{};
    // True while a ReadFile into received has not completed; the next readOutput waits on it
    // instead of starting another.
    bool readPending = false;
    // Set when the pipe reports broken; once the buffer is drained, every read returns EndOfFile.
    bool ended = false;
    // 64 KiB, the same as the pipe buffers made in makePipe.
    std::vector<char> received = std::vector<char>(65536);
    DWORD receivedSize = 0;
    // Of receivedSize bytes from the last read, handedOut have been copied to callers; data is
    // left while handedOut < receivedSize.
    DWORD handedOut = 0;

    OVERLAPPED writeOp{};
    // Once set, every write returns Closed.
    std::atomic<bool> inputBroken{false};
    // Set by the first collect; the exchange there makes any later call return -1.
    std::atomic<bool> collected{false};

    ~Pipes()
    {
        // Output comes first because its read may be pending across calls; it is cancelled and
        // waited for before received and readOp are freed.
        for (HANDLE* pipe : {&output, &input}) {
            if (*pipe == INVALID_HANDLE_VALUE)
                continue;
            // A pending read or write must finish before its buffer and event go away.
            ::CancelIoEx(*pipe, nullptr);
            DWORD ignored = 0;
            // Only a read can be pending here: writeInputPart always waits for its write to finish
            // before it returns.
            if (pipe == &output && readPending)
                ::GetOverlappedResult(*pipe, &readOp, &ignored, TRUE);
            ::CloseHandle(*pipe);
        }
        // Events and the process handle close last, once no I/O can signal them; process is null
        // after collect and is skipped.
        for (HANDLE handle : {readOp.hEvent, writeOp.hEvent, wake, process})
            if (handle)
                ::CloseHandle(handle);
    }
};

namespace {

// Every server the launcher starts belongs to this job, which ends them when the launcher ends,
// however it ends: a killed launcher cannot stop its server, and a game server would live on
// holding the port.
HANDLE killOnCloseJob()
{
    // Made once on first use and never closed, so the job lives exactly as long as the launcher's
    // process; a null job means none could be made.
    static const HANDLE job = [] {
        const HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
        if (made) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            // When the last handle to the job closes, every process in it is terminated.
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            ::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return made;
    }();
    return job;
}

// One argument as the C runtime's command-line parser reads it back: quotes around it, and
// backslashes doubled only where they come before a quote.
QString quoteArgument(const QString& argument)
{
    // An argument with no whitespace or quote goes as it is; an empty one still needs quotes ("")
    // to survive as an argument.
    if (!argument.isEmpty() && !argument.contains(QRegularExpression(QStringLiteral("[\\s\"]"))))
        return argument;
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
        // a\\\"b; elsewhere they stay single, so C:\x y becomes "C:\x y".
        if (c == u'"')
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        else
            quoted += QString(backslashes, QLatin1Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

// The program file to start: a bare name is looked up on PATH (".exe" added when it has no
// extension), a path is taken as it is.
QString resolveProgram(const QString& program)
{
    const QString native = QDir::toNativeSeparators(program);
    // A backslash after separator conversion means a path, relative or absolute, used without any
    // search.
    if (native.contains(QLatin1Char('\\')))
        return native;
    wchar_t found[MAX_PATH * 4];
    const DWORD length = ::SearchPathW(nullptr, reinterpret_cast<const wchar_t*>(native.utf16()), L".exe",
                                       sizeof found / sizeof found[0], found, nullptr);
    // Zero means not found, and a length at least the buffer size is the size SearchPathW needs;
    // either way the name goes on unchanged and CreateProcessW reports any failure.
    if (length == 0 || length >= sizeof found / sizeof found[0])
        return native;
    return QString::fromWCharArray(found, static_cast<int>(length));
}

// The two ends of one pipe; INVALID_HANDLE_VALUE marks an end that is not open.
struct PipePair {
    HANDLE server = INVALID_HANDLE_VALUE;
    HANDLE client = INVALID_HANDLE_VALUE;
};

// A pipe whose server end (the launcher's) is overlapped and whose client end (the child's) is
// inheritable. `inbound`: the launcher reads.
bool makePipe(bool inbound, PipePair* pair)
{
    static std::atomic<unsigned> counter{0};
    // Process id, counter and tick count keep names apart; FIRST_PIPE_INSTANCE makes creation fail
    // rather than join a pipe that already has this name.
    const std::wstring name = QStringLiteral("\\\\.\\pipe\\velk-%1-%2-%3")
                                  .arg(::GetCurrentProcessId())
                                  .arg(counter.fetch_add(1))
                                  .arg(::GetTickCount64())
                                  .toStdWString();
    pair->server =
        ::CreateNamedPipeW(name.c_str(),
                           (inbound ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND) | FILE_FLAG_OVERLAPPED |
                               FILE_FLAG_FIRST_PIPE_INSTANCE,
                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                           65536, 65536, 0, nullptr);
    // The code never calls ConnectNamedPipe: opening the name below connects the client to the
    // single server instance.
    if (pair->server == INVALID_HANDLE_VALUE)
        return false;
    // Only the client end is inheritable; the server end stays with the launcher.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    pair->client = ::CreateFileW(
        name.c_str(), inbound ? GENERIC_WRITE | FILE_READ_ATTRIBUTES : GENERIC_READ | FILE_WRITE_ATTRIBUTES,
        0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The server end is closed and reset so that a later closePipe finds nothing open.
    if (pair->client == INVALID_HANDLE_VALUE) {
        ::CloseHandle(pair->server);
        pair->server = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}

// Closes whichever ends are open and marks both closed, so a second call, or a call on an unopened
// pair, does nothing.
void closePipe(PipePair& pair)
{
    for (HANDLE* handle : {&pair.server, &pair.client}) {
        if (*handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(*handle);
        *handle = INVALID_HANDLE_VALUE;
    }
}

// Every spawn failure is logged; a caller-supplied error also gets the raw code and the same
// message.
void fill(ChildProcess::SpawnError* error, DWORD code, const QString& program)
{
    qCInfo(processLog) << "not started:" << program << systemtext::errorMessage(code);
    if (!error)
        return;
    error->code = static_cast<int>(code);
    error->message = systemtext::errorMessage(code);
}

// Null, as left by collect, counts as ended; otherwise a zero-time wait tells whether the process
// has exited.
bool processEnded(HANDLE process)
{
    return !process || ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::spawn(const QString& program, const QStringList& arguments,
                                                  const QString& workingDirectory, SpawnError* error)
{
    const QString executable = resolveProgram(program);
    // The resolved file is both the application name and the first word of the command line.
    QString commandLine = quoteArgument(executable);
    for (const QString& argument : arguments)
        commandLine += QLatin1Char(' ') + quoteArgument(argument);

    PipePair input;
    PipePair output;
    // Input is outbound (the launcher writes), output inbound; if the first fails, the second is
    // never made and closing it does nothing.
    if (!makePipe(false, &input) || !makePipe(true, &output)) {
        fill(error, ::GetLastError(), program);
        closePipe(input);
        closePipe(output);
        return nullptr;
    }

    // With bInheritHandles TRUE, this list limits inheritance to the two client ends.
    HANDLE inherited[2] = {input.client, output.client};
    SIZE_T listSize = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    // The first call only reports the size the list needs; the second builds the list in this
    // memory.
    std::vector<char> listMemory(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
    const bool haveList = ::InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                          ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                      sizeof inherited, nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.client;
    startup.StartupInfo.hStdOutput = output.client;
    startup.StartupInfo.hStdError = output.client;
    // Without a list the child is still started, but it inherits every inheritable handle of the
    // launcher.
    startup.lpAttributeList = haveList ? list : nullptr;

    std::wstring applicationName = executable.toStdWString();
    // CreateProcessW may write into the command-line buffer, so it gets a mutable copy.
    std::wstring mutableCommandLine = commandLine.toStdWString();
    const std::wstring directory = QDir::toNativeSeparators(workingDirectory).toStdWString();
    PROCESS_INFORMATION started{};
    // Suspended, so neither the child nor anything it starts runs before it is in the job.
    const DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                        (haveList ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const bool ok = ::CreateProcessW(
        applicationName.c_str(), mutableCommandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
        workingDirectory.isEmpty() ? nullptr : directory.c_str(), &startup.StartupInfo, &started);
    // Saved before the cleanup calls below can overwrite the error code.
    const DWORD spawnError = ::GetLastError();
    if (haveList)
        ::DeleteProcThreadAttributeList(list);
    ::CloseHandle(input.client);
    ::CloseHandle(output.client);
    // Marked closed so the closePipe calls skip them; with the launcher's copies gone, only the
    // child holds the client ends, and its exit breaks the output pipe.
    input.client = output.client = INVALID_HANDLE_VALUE;
    if (!ok) {
        fill(error, spawnError, program);
        closePipe(input);
        closePipe(output);
        return nullptr;
    }
    // With no job, the child is simply resumed without one.
    if (const HANDLE job = killOnCloseJob())
        ::AssignProcessToJobObject(job, started.hProcess);
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);

    std::unique_ptr<ChildProcess> child(new ChildProcess);
    // From here Pipes owns the process handle and both server ends and closes them when the
    // ChildProcess goes.
    child->m_pipes = std::make_unique<Pipes>();
    child->m_pid = started.dwProcessId;
    child->m_pipes->process = started.hProcess;
    child->m_pipes->input = input.server;
    child->m_pipes->output = output.server;
    // wake is auto-reset; the two I/O events are manual-reset and reset before each ReadFile or
    // WriteFile.
    child->m_pipes->wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    child->m_pipes->readOp.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    child->m_pipes->writeOp.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    qCInfo(processLog) << "started:" << program << arguments << "pid" << child->m_pid;
    return child;
}

// Defaulted here, where Pipes is complete, so the unique_ptr can run its destructor.
ChildProcess::~ChildProcess() = default;

ChildProcess::ReadStatus ChildProcess::readOutput(char* buffer, qsizetype capacity, int timeoutMs,
                                                  qsizetype* bytesRead)
{
    *bytesRead = 0;
    Pipes& p = *m_pipes;
    const auto handOut = [&] {
        // At most capacity bytes: with 10000 left and capacity 4096, 4096 go out and 5904 wait for
        // the next call.
        const DWORD n = static_cast<DWORD>(std::min<qsizetype>(capacity, p.receivedSize - p.handedOut));
        std::memcpy(buffer, p.received.data() + p.handedOut, n);
        p.handedOut += n;
        *bytesRead = n;
        return ReadStatus::Data;
    };
    // A negative timeout waits without limit and leaves deadline unused.
    const ULONGLONG deadline = timeoutMs < 0 ? 0 : ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        // Buffered bytes go out before EndOfFile, so output that arrived before the child ended is
        // not lost.
        if (p.handedOut < p.receivedSize)
            return handOut();
        if (p.ended)
            return ReadStatus::EndOfFile;
        DWORD got = 0;
        // A read left pending by an earlier call that timed out or was woken is waited on again,
        // not replaced.
        if (!p.readPending) {
            p.receivedSize = p.handedOut = 0;
            ::ResetEvent(p.readOp.hEvent);
            if (::ReadFile(p.output, p.received.data(), static_cast<DWORD>(p.received.size()), &got,
                           &p.readOp)) {
                p.receivedSize = got;
                // Completed at once: loop back to hand the bytes out; zero bytes simply start a
                // new read.
                continue;
            }
            const DWORD error = ::GetLastError();
            // A broken pipe means every write end is closed: the end of the output.
            if (error == ERROR_BROKEN_PIPE) {
                p.ended = true;
                continue;
            }
            if (error != ERROR_IO_PENDING)
                return ReadStatus::Error;
            p.readPending = true;
        }
        DWORD wait = INFINITE;
        if (timeoutMs >= 0) {
            const ULONGLONG now = ::GetTickCount64();
            // Recomputed on each pass; once the deadline has passed, the wait becomes a zero-time
            // poll.
            wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        }
        const HANDLE events[2] = {p.readOp.hEvent, p.wake};
        // With both signaled, the read event at index 0 is reported and the wake stays set for a
        // later call.
        const DWORD woke = ::WaitForMultipleObjects(2, events, FALSE, wait);
        // Woken and Timeout leave the read pending for the next call.
        if (woke == WAIT_OBJECT_0 + 1)
            return ReadStatus::Woken;
        if (woke == WAIT_TIMEOUT)
            return ReadStatus::Timeout;
        if (woke != WAIT_OBJECT_0)
            return ReadStatus::Error;
        p.readPending = false;
        // The event fired, so the read is complete and no wait is needed.
        if (::GetOverlappedResult(p.output, &p.readOp, &got, FALSE)) {
            p.receivedSize = got;
            continue;
        }
        if (::GetLastError() == ERROR_BROKEN_PIPE) {
            p.ended = true;
            continue;
        }
        return ReadStatus::Error;
    }
}

void ChildProcess::wakeReader()
{
    ::SetEvent(m_pipes->wake);
}

// Advances *written by what went out even on Timeout or Closed, so the caller can resume from
// there.
ChildProcess::WriteStatus ChildProcess::writeInputPart(const QByteArray& bytes, qsizetype* written,
                                                       int timeoutMs)
{
    Pipes& p = *m_pipes;
    while (*written < bytes.size()) {
        // Checked before each chunk: once the child has ended or its input broke, nothing more is
        // written.
        if (inputClosed())
            return WriteStatus::Closed;
        ::ResetEvent(p.writeOp.hEvent);
        DWORD took = 0;
        // At most 1 MiB per WriteFile; a negative timeout below waits without limit.
        const DWORD size = static_cast<DWORD>(std::min<qsizetype>(bytes.size() - *written, 1 << 20));
        if (::WriteFile(p.input, bytes.constData() + *written, size, &took, &p.writeOp)) {
            *written += took;
            continue;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_IO_PENDING) {
            p.inputBroken = true; // ERROR_NO_DATA or ERROR_BROKEN_PIPE: the child closed its input
            return WriteStatus::Closed;
        }
        const DWORD woke =
            ::WaitForSingleObject(p.writeOp.hEvent, timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
        // On a timeout or failed wait the write is cancelled, and the waiting GetOverlappedResult
        // still counts what went through before the cancel.
        if (woke != WAIT_OBJECT_0)
            ::CancelIoEx(p.input, &p.writeOp);
        const bool ok = ::GetOverlappedResult(p.input, &p.writeOp, &took, TRUE);
        *written += took;
        if (woke != WAIT_OBJECT_0)
            return *written < bytes.size() ? WriteStatus::Timeout : WriteStatus::Done;
        if (!ok) {
            p.inputBroken = true;
            return WriteStatus::Closed;
        }
    }
    return WriteStatus::Done;
}

bool ChildProcess::writeInput(const QByteArray& bytes, int maxWaitMs)
{
    qsizetype written = 0;
    // Negative maxWaitMs counts as zero: each part then gets one zero-time wait.
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(std::max(maxWaitMs, 0));
    while (written < bytes.size()) {
        const ULONGLONG now = ::GetTickCount64();
        const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        // A short part is retried while time is left and the input is open.
        if (writeInputPart(bytes, &written, left) != WriteStatus::Done && (left == 0 || inputClosed()))
            break;
    }
    // A partial write gives false with no count.
    return written == bytes.size();
}

bool ChildProcess::inputClosed() const
{
    // An ended process counts as closed input even before the pipe reports broken.
    return m_pipes->inputBroken || processEnded(m_pipes->process);
}

bool ChildProcess::waitForEnd()
{
    // After collect the process handle is gone, so there is nothing to wait on.
    if (m_pipes->collected)
        return false;
    return ::WaitForSingleObject(m_pipes->process, INFINITE) == WAIT_OBJECT_0;
}

int ChildProcess::collect()
{
    // A one-time step: every later call gets -1 and leaves the closed handle alone.
    if (m_pipes->collected.exchange(true))
        return -1;
    DWORD code = 0;
    // STILL_ACTIVE means no exit code yet; like a failed query it gives -1, and the handle is
    // closed all the same.
    const bool ok = ::GetExitCodeProcess(m_pipes->process, &code) && code != STILL_ACTIVE;
    if (ok)
        qCInfo(processLog) << "pid" << m_pid << "exited with" << code;
    else
        qCInfo(processLog) << "pid" << m_pid << "could not be collected:" << lastSystemErrorText();
    ::CloseHandle(m_pipes->process);
    // From here processEnded reads the child as ended and the destructor skips the handle.
    m_pipes->process = nullptr;
    return ok ? static_cast<int>(code) : -1;
}

bool processExists(qint64 pid)
{
    if (pid <= 0)
        return false;
    const HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED; // there, but another user's
    // Zero-time wait: a handle to a process that has already exited reports it as not running.
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

bool killProcess(qint64 pid)
{
    // Non-positive pids and the launcher's own are refused.
    if (pid <= 0 || pid == qint64(::GetCurrentProcessId()))
        return false;
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process)
        return false;
    // The code a SIGKILL leaves on Linux (128 + 9), so a killed server reads the same everywhere.
    const bool killed = ::TerminateProcess(process, 137);
    ::CloseHandle(process);
    // True once TerminateProcess accepts the request; it does not wait for the process to be gone.
    return killed;
}
