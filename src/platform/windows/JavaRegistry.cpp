#include "platform/JavaRegistry.h"

#include <QDir>

#include <windows.h>

namespace javaregistry {
namespace {

// One text value of a key under HKEY_LOCAL_MACHINE; a value that cannot be read is the empty text.
QString readValue(const QString& keyPath, const wchar_t* name, REGSAM view)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.toStdWString().c_str(), 0, KEY_QUERY_VALUE | view,
                        &key) != ERROR_SUCCESS)
        return {};
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t); // room for a terminator the value may lack
    DWORD type = 0;
    const LONG result = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return QString::fromWCharArray(buffer, int(size / sizeof(wchar_t))).section(QChar(0), 0, 0).trimmed();
}

std::optional<RegisteredJava> readKey(const QString& keyPath, REGSAM view)
{
    const QString version = readValue(keyPath, L"CurrentVersion", view);
    if (version.isEmpty())
        return std::nullopt;
    const QString home = readValue(keyPath + QLatin1Char('\\') + version, L"JavaHome", view);
    if (home.isEmpty())
        return std::nullopt;
    return RegisteredJava{version, QDir::fromNativeSeparators(home), view == KEY_WOW64_64KEY};
}

} // namespace

QString programFileName()
{
    return QStringLiteral("java.exe");
}

std::optional<RegisteredJava> registeredJava()
{
    const QString keys[] = {QStringLiteral("SOFTWARE\\JavaSoft\\Java Runtime Environment"),
                            QStringLiteral("SOFTWARE\\JavaSoft\\JRE"),
                            QStringLiteral("SOFTWARE\\JavaSoft\\JDK")};
    for (const QString& key : keys) {
        // The 64-bit view first: a 32-bit launcher on a 64-bit system would otherwise see the
        // 32-bit runtimes only.
        for (const REGSAM view : {REGSAM(KEY_WOW64_64KEY), REGSAM(0)}) {
            if (auto found = readKey(key, view))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace javaregistry
