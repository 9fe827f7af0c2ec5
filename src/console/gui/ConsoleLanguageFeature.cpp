/*
 * Keeps one console language file name in step with the home page labels, the server runtime and
 * the stored preference. load applies the stored name at start-up, the click handler takes a new
 * name from a file dialog and stores it, and the housekeeping step adopts any name the language
 * housekeeping hands back. Each path sets the name through choose and then refreshes the three
 * header labels.
 */
#include "console/gui/ConsoleLanguageFeature.h"

#include "console/ConsoleLanguage.h"
#include "platform/RunDirectory.h"
#include "server/ServerRuntime.h"
#include "settings/Settings.h"
#include "ui/FileDialogs.h"
#include "ui/MainWindow.h"
#include "ui/widgets/FlatButton.h"

#include <QLabel>

ConsoleLanguageFeature::ConsoleLanguageFeature(const FeatureContext& context)
    : m_home(context.home), m_dialogParent(&context.window), m_runtime(context.runtime)
{
    connect(m_home.chooseLanguage, &FlatButton::clicked, this,
            &ConsoleLanguageFeature::chooseConsoleLanguage);
}

void ConsoleLanguageFeature::choose(const QString& fileName)
{
    m_name = fileName;
    // Every choice, including the stored one at start-up, reaches the runtime here, so the runtime
    // and m_name always hold the same name.
    m_runtime.setConsoleLanguage(fileName);
}

void ConsoleLanguageFeature::load()
{
    choose(settings::readPreference(settings::ConsoleLanguageKey));
    showHeader(consolelang::readHeader(m_name));
}

void ConsoleLanguageFeature::housekeepingStep(HousekeepingPhase phase)
{
    if (phase != HousekeepingPhase::ConsoleLanguage)
        return;
    QString chosen = m_name;
    const consolelang::LanguageHeader header = consolelang::runLanguageHousekeeping(chosen);
    // choose runs only when the housekeeping returned a different name, so the runtime is not
    // handed the same name every second.
    if (chosen != m_name)
        choose(chosen);
    showHeader(header);
}

void ConsoleLanguageFeature::chooseConsoleLanguage()
{
    const QString path = filedialogs::chooseFile(
        m_dialogParent, QStringLiteral("语言文件对话框"), QStringLiteral("选择语言文件"),
        rundir::join(QStringLiteral("panel/Console-lang")), QStringLiteral("语言文件（*.lang） (*.lang)"));
    // An empty path leaves the current choice and the stored preference untouched.
    if (path.isEmpty())
        return;
    // Only the name is kept: the file is always read from panel/Console-lang, wherever it was picked.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    // A path that ends in a separator gives an empty name, which is ignored.
    if (name.isEmpty())
        return;
    choose(name);
    settings::writePreference(settings::ConsoleLanguageKey, name);
    showHeader(consolelang::readHeader(name));
}

void ConsoleLanguageFeature::showHeader(const consolelang::LanguageHeader& header)
{
    const QList<std::pair<QLabel*, QString>> labels = {{m_home.languageName, header.name},
                                                       {m_home.languageAuthor, header.author},
                                                       {m_home.languageVersion, header.version}};
    for (const auto& [label, text] : labels) {
        // Only a changed text is set: the step runs every second and a set text repaints.
        if (label->text() != text)
            label->setText(text);
    }
}
