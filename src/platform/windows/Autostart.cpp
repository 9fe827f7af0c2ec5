#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The system headers in the order they need: windows.h (or winsock2.h) first.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
// clang-format on

// Start the launcher when the user logs in: a shortcut <name>.lnk in the user's Startup folder. An
// older form of the entry, the value <name> under the machine's Run key, is removed with it.
namespace autostart {
namespace {

QString startupFolder()
{
    wchar_t* folder = nullptr;
    QString found;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Startup, KF_FLAG_CREATE, nullptr, &folder)))
        found = QDir::fromNativeSeparators(QString::fromWCharArray(folder));
    ::CoTaskMemFree(folder);
    return found;
}

const wchar_t* wide(const QString& text)
{
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// One argument as the C runtime's command-line parser reads it back.
QString quoteArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        quoted += QString(c == u'"' ? backslashes * 2 + 1 : backslashes, QLatin1Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

// COM for the calling thread for as long as the object lives (the user-interface thread already
// has it; a worker thread may not).
class ComScope {
public:
    ComScope() : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(m_result))
            ::CoUninitialize();
    }
    bool usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

void removeRunValue(HKEY root, REGSAM view, const QString& name)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_SET_VALUE | view,
                        &key) != ERROR_SUCCESS)
        return;
    ::RegDeleteValueW(key, wide(name));
    ::RegCloseKey(key);
}

} // namespace

QString entryPath(const QString& entryName)
{
    return startupFolder() + QLatin1Char('/') + entryName + QStringLiteral(".lnk");
}

QString execLine(const QString& program, const QStringList& arguments)
{
    QStringList words;
    for (const QString& word : QStringList{QDir::toNativeSeparators(program)} + arguments) {
        if (hasControlCharacter(word))
            return {};
        words.append(quoteArgument(word));
    }
    return words.join(QLatin1Char(' '));
}

bool registerEntry(const QString& entryName, const QString& programFile, const QStringList& arguments)
{
    const QFileInfo program(programFile);
    if (!program.isFile() || execLine(programFile, arguments).isEmpty() || startupFolder().isEmpty())
        return false;
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(quoteArgument(argument));
    const QString target = QDir::toNativeSeparators(program.absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(program.absolutePath());
    const QString path = QDir::toNativeSeparators(entryPath(entryName));
    const QString argumentText = quoted.join(QLatin1Char(' '));

    ComScope com;
    if (!com.usable())
        return false;
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return false;
    bool saved = false;
    if (SUCCEEDED(link->SetPath(wide(target))) && SUCCEEDED(link->SetArguments(wide(argumentText))) &&
        SUCCEEDED(link->SetWorkingDirectory(wide(folder)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            saved = SUCCEEDED(file->Save(wide(path), TRUE));
            file->Release();
        }
    }
    link->Release();
    return saved;
}

bool removeEntry(const QString& entryName)
{
    // The machine-wide value needs an administrator; without one it simply stays.
    removeRunValue(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, entryName);
    removeRunValue(HKEY_LOCAL_MACHINE, 0, entryName);
    removeRunValue(HKEY_CURRENT_USER, 0, entryName);
    const QString path = entryPath(entryName);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace autostart
