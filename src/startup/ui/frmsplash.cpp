#include "startup/ui/frmsplash.h"

#include "resources/strings.h"
#include "resources/version.h"
#include "startup/appstate.h"
#include "startup/ui/splashpictures.h"

#include <QLabel>

namespace startup {

frmSplash::frmSplash(AppState &state, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));

    // A language base the string table has no texts for (a "Nation" other than 1000 and 2000)
    // becomes French before anything is shown, so the picture and the texts agree; the changed base
    // is what the program uses and saves from then on.
    if (!resources::stringText(state.giLang).has_value())
        state.giLang = qint16(resources::frenchBase);

    // 1-2. The picture of the language; the window takes its size.
    m_pictureNumber = state.language() == Language::French ? 1 : 2;
    const QPixmap picture = splashPicture(m_pictureNumber);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(picture);
    Picture1->setGeometry(0, 0, picture.width(), picture.height());
    setFixedSize(picture.size());

    // 3. The application title.
    const QString title = state.str(0) + QStringLiteral(" Version Beta ") + resources::programVersionText();
    state.setAppTitle(title);
    setWindowTitle(title);

    const QString labelStyle = QStringLiteral("color: white; background: transparent;");
    // 4. The company name and the application title on two lines.
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(labelStyle);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    Label2->setText(resources::companyName() + QLatin1Char('\n') + title);
    Label2->setGeometry(picture.width() / 2 - 20, picture.height() - 64, picture.width() / 2, 52);

    // 5. The status line.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(labelStyle);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    Label1->setGeometry(20, picture.height() - 64, picture.width() / 2 - 40, 52);
    Label1->setText(state.str(73));
}

void frmSplash::setStatus(const QString &text)
{
    Label1->setText(text);
    Label1->repaint();
}

std::unique_ptr<StatusDisplay> frmSplash::showNew(AppState &state)
{
    auto splash = std::make_unique<frmSplash>(state);
    splash->show();
    splash->repaint();
    return splash;
}

QString frmSplash::status() const
{
    return Label1->text();
}

} // namespace startup
