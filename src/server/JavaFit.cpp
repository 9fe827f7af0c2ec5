/*
 * Compares a runtime's feature release with a core's need and picks the runtimes worth offering.
 * fittingRuntimes keeps those judged Fits, plus those with a known version when only the need is
 * unknown, then sorts them newest first.
 */
#include "server/JavaFit.h"

#include <algorithm>

JavaFitVerdict judgeJavaFit(int runtimeMajor, const CoreJavaNeed& need)
{
    if (runtimeMajor <= 0 || !need.known())
        return JavaFitVerdict::Unknown;
    if (need.minimum > 0 && runtimeMajor < need.minimum)
        return JavaFitVerdict::TooOld;
    if (need.maximum > 0 && runtimeMajor > need.maximum)
        return JavaFitVerdict::TooNew;
    return JavaFitVerdict::Fits;
}

QList<JavaRuntime> fittingRuntimes(const QList<JavaRuntime>& runtimes, const CoreJavaNeed& need)
{
    QList<JavaRuntime> fitting;
    for (const JavaRuntime& runtime : runtimes) {
        const JavaFitVerdict verdict = judgeJavaFit(runtime.major(), need);
        if (verdict == JavaFitVerdict::Fits || (verdict == JavaFitVerdict::Unknown && runtime.major() > 0))
            fitting.append(runtime);
    }
    // stable_sort keeps discovery order among equal entries; e.g. 17/64-bit, 21/32-bit, 17/32-bit
    // become 21/32, 17/64, 17/32.
    std::stable_sort(fitting.begin(), fitting.end(), [](const JavaRuntime& a, const JavaRuntime& b) {
        if (a.major() != b.major())
            return a.major() > b.major();
        return a.is64Bit && !b.is64Bit;
    });
    return fitting;
}
