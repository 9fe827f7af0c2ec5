#include "platform/JavaRegistry.h"

namespace javaregistry {

QString programFileName()
{
    return QStringLiteral("java");
}

std::optional<RegisteredJava> registeredJava()
{
    return std::nullopt; // runtimes are found on PATH and under /usr/lib/jvm
}

} // namespace javaregistry
