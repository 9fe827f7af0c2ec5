#include "config/gui/ConfigFeature.h"

#include "config/ServerProperties.h"
#include "config/gui/ServerIconController.h"
#include "server/ServerRuntime.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/FlatButton.h"

#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace {

const QString On = QStringLiteral("true");
const QString Off = QStringLiteral("false");

// The MOTD is written once typing has paused this long, so the file takes the last text typed.
constexpr int MotdDelayMs = 200;

// A change the file did not take: the control goes back to what the file holds, and the user is
// told, instead of a toggle showing "on" over a file that still says false.
void showUnwritten(const std::function<void()>& showFileValue)
{
    showFileValue();
    boxes::showInfoBox(QStringLiteral("服务器配置文件 server.properties 无法写入，修改未保存。请检查该文件"
                                      "是否被其他程序占用或是否有写入权限"),
                       QStringLiteral("主要配置"), boxes::Error);
}

} // namespace

ConfigFeature::ConfigFeature(const FeatureContext& context)
    : m_controls(propertiespage::build(context.window.page(Page::Properties)))
{
    for (int i = 0; i < m_controls.toggles.size(); ++i) {
        FlatButton* toggle = m_controls.toggles[i];
        const QString key = propertiespage::toggles()[i].key;
        connect(toggle, &FlatButton::clicked, this, [toggle, key] {
            if (!serverprops::writeServerProperty(key, toggle->isChecked() ? On : Off))
                showUnwritten(
                    [toggle, key] { toggle->setChecked(serverprops::readServerProperty(key) == On); });
        });
    }

    m_motdDelay = new QTimer(this);
    m_motdDelay->setSingleShot(true);
    m_motdDelay->setInterval(MotdDelayMs);
    connect(m_motdDelay, &QTimer::timeout, this, &ConfigFeature::writeMotd);
    // Only what the operator types is written: the page's own loading and the launch's new port
    // (already in the file) set the text without writing it back.
    for (int i = 0; i < m_controls.fields.size(); ++i) {
        QLineEdit* field = m_controls.fields[i];
        const QString key = propertiespage::fields()[i].key;
        if (field == m_controls.motd)
            connect(field, &QLineEdit::textEdited, m_motdDelay, qOverload<>(&QTimer::start));
        else
            connect(field, &QLineEdit::textEdited, this, [field, key](const QString& text) {
                if (!serverprops::writeServerProperty(key, text))
                    showUnwritten([field, key] { field->setText(serverprops::readServerProperty(key)); });
            });
    }

    connect(m_controls.refresh, &FlatButton::clicked, this, [this] {
        boxes::showInfoBox(QStringLiteral("服务器主要配置文件已刷新成功"), QStringLiteral("主要配置"),
                           boxes::Success);
        loadPropertiesPage();
    });
    connect(&context.runtime, &ServerRuntime::portChanged, m_controls.serverPort, &QLineEdit::setText);

    m_icon = new ServerIconController(m_controls.setIcon, m_controls.deleteIcon, m_controls.iconPreview,
                                      &context.window, this);
}

void ConfigFeature::load()
{
    loadPropertiesPage();
}

void ConfigFeature::loadPropertiesPage()
{
    for (int i = 0; i < m_controls.toggles.size(); ++i)
        m_controls.toggles[i]->setChecked(serverprops::readServerProperty(propertiespage::toggles()[i].key) ==
                                          On);
    for (int i = 0; i < m_controls.fields.size(); ++i)
        m_controls.fields[i]->setText(serverprops::readServerProperty(propertiespage::fields()[i].key));
}

void ConfigFeature::writeMotd()
{
    const QString key = QStringLiteral("motd");
    if (!serverprops::writeServerProperty(key, m_controls.motd->text()))
        showUnwritten([motd = m_controls.motd, key] { motd->setText(serverprops::readServerProperty(key)); });
}

void ConfigFeature::housekeepingStep(HousekeepingPhase phase)
{
    if (phase == HousekeepingPhase::IconPreview)
        m_icon->refreshPreview();
}

void ConfigFeature::shutdownStep()
{
    if (m_motdDelay->isActive()) {
        m_motdDelay->stop();
        writeMotd();
    }
}
