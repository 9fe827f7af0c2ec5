/*
 * Owns the launch settings page: builds its controls, creates the controller for their behaviour
 * and acts as the runtime's source of launch fields. load fills the fields from the stored
 * settings through a table of keys and control members. The save button writes them back through
 * the same table, refusing if any of the four required fields is empty. The crash-restart switch
 * is stored on every click, apart from the save button.
 */
#include "server/gui/LaunchSettingsFeature.h"

#include "platform/RunDirectory.h"
#include "server/gui/LaunchSettingsController.h"
#include "settings/Settings.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/Navigation.h"
#include "ui/widgets/FlatButton.h"

#include <QDir>
#include <QLineEdit>

namespace {

const QString ResetTitle = QStringLiteral("重置服务器提示");
// This exact text is also how the reset's confirm action recognises its answer.
const QString ResetQuestion =
    QStringLiteral("确定要重置服务器吗？重置会执行以下步骤\r\n1.删除服务器server文件夹所有文件");

// Pairs a settings key with a pointer to the Controls member that holds its line edit, so one loop
// can read or write every field.
struct StoredField {
    const QString& key;
    QLineEdit* launchsettingspage::Controls::*control;
};

// The stored launch fields in the order the save button writes them.
const QList<StoredField>& storedFields()
{
    using C = launchsettingspage::Controls;
    static const QList<StoredField> fields = {
        {settings::AutosaveKey, &C::autosave}, {settings::JavaPathKey, &C::javaPath},
        {settings::CoreKey, &C::core},         {settings::MemoryKey, &C::memory},
        {settings::ChatNameKey, &C::chatName}, {settings::ExtraArgsKey, &C::extraArgs},
    };
    return fields;
}

} // namespace

LaunchSettingsFeature::LaunchSettingsFeature(const FeatureContext& context)
    : m_page(launchsettingspage::build(context.window.page(Page::LaunchSettings))), m_runtime(context.runtime)
{
    m_controller = new LaunchSettingsController(m_page, this);
    // Each visit to the page refreshes the core list.
    context.navigation.setPageAction(Page::LaunchSettings, [this] { m_controller->refreshCoreList(); });
    // The runtime reads its launch inputs from this feature through launchFields and
    // crashRestartEnabled.
    m_runtime.setLaunchInputs(this);

    // The switch is stored the moment it is clicked, without waiting for the save button.
    connect(m_page.crashRestart, &FlatButton::clicked, this, [this] {
        settings::writePreference(settings::CrashRestartKey,
                                  settings::onOff(m_page.crashRestart->isChecked()));
    });
    connect(m_page.save, &FlatButton::clicked, this, &LaunchSettingsFeature::saveServerSettings);
    connect(m_page.resetServer, &FlatButton::clicked, this, &LaunchSettingsFeature::openResetQuestion);

    boxes::addConfirmAction(
        ConfirmOrder::ResetServer, boxes::MatchOn::Text, ResetQuestion,
        [](QWidget*) {
            // Deleting is enough: the housekeeping tick recreates the empty folder and the defaults.
            QDir(rundir::join(QStringLiteral("panel/server"))).removeRecursively();
        },
        this);
}

void LaunchSettingsFeature::load()
{
    m_page.crashRestart->setChecked(settings::isOn(settings::readPreference(settings::CrashRestartKey)));
    // Every stored field is overwritten from the settings, so unsaved edits on the page are lost
    // when this runs.
    for (const StoredField& field : storedFields())
        (m_page.*field.control)->setText(settings::readServerSetting(field.key));
}

LaunchInputSource::Fields LaunchSettingsFeature::launchFields() const
{
    // Built by position, so the order must match LaunchInputSource::Fields: Java path, memory,
    // core, autosave, extra arguments.
    return {m_page.javaPath->text(), m_page.memory->text(), m_page.core->text(), m_page.autosave->text(),
            m_page.extraArgs->text()};
}

bool LaunchSettingsFeature::crashRestartEnabled() const
{
    return m_page.crashRestart->isChecked();
}

void LaunchSettingsFeature::saveServerSettings()
{
    // Chat name and extra arguments may be empty; the other four may not.
    if (m_page.autosave->text().isEmpty() || m_page.javaPath->text().isEmpty() ||
        m_page.core->text().isEmpty() || m_page.memory->text().isEmpty()) {
        boxes::showInfoBox(QStringLiteral("数据不能为空"), QStringLiteral("数据提示"), boxes::Error);
        return;
    }
    QList<std::pair<QString, QString>> values;
    for (const StoredField& field : storedFields())
        values.append({field.key, (m_page.*field.control)->text()});
    // An empty string means success; anything else is the message shown.
    if (const QString failure = settings::saveServerSettings(values); !failure.isEmpty()) {
        boxes::showInfoBox(failure, QStringLiteral("数据提示"), boxes::Error);
        return;
    }
    // Refreshed after a successful save, so the core box reflects the core just stored.
    m_controller->refreshCoreList();
    boxes::showInfoBox(settings::SaveSucceededText, QStringLiteral("数据提示"), boxes::Success);
}

void LaunchSettingsFeature::openResetQuestion()
{
    // Only a Running server blocks the reset; any other state goes on to the question, whose OK
    // deletes panel/server.
    if (m_runtime.state() == ServerState::Running) {
        boxes::showInfoBox(QStringLiteral("服务器正在运行请先关闭"), ResetTitle, boxes::Error);
        return;
    }
    boxes::askConfirm(ResetQuestion, ResetTitle);
}
