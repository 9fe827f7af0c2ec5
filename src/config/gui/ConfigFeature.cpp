#include "config/gui/ConfigFeature.h"

#include "config/ServerProperties.h"
#include "config/gui/ServerIconController.h"
#include "server/ServerRuntime.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/FlatButton.h"

#include <QLineEdit>
#include <QTimer>

namespace {

const QString On = QStringLiteral("true");
const QString Off = QStringLiteral("false");

// The MOTD is written once typing has paused this long, so the file takes the last text typed.
constexpr int MotdDelayMs = 200;

} // namespace

ConfigFeature::ConfigFeature(const FeatureContext& context)
    : m_controls(propertiespage::build(context.window.page(Page::Properties)))
{
    for (int i = 0; i < m_controls.toggles.size(); ++i) {
        FlatButton* toggle = m_controls.toggles[i];
        const QString key = propertiespage::toggles()[i].key;
        connect(toggle, &FlatButton::clicked, this,
                [toggle, key] { serverprops::writeServerProperty(key, toggle->isChecked() ? On : Off); });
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
            connect(field, &QLineEdit::textEdited, this,
                    [key](const QString& text) { serverprops::writeServerProperty(key, text); });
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
    serverprops::writeServerProperty(QStringLiteral("motd"), m_controls.motd->text());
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
