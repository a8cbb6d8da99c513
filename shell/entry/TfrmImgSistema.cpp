/*
 * Builds a system-type tile of fixed size: an auto-raise tool button that fills a padded panel.
 * SetTipo stores the type's acronym and shows its badge, or the acronym as text when there is
 * none. A click emits imgClick with the button's Tag and the stored tipo.
 */
#include "shell/entry/TfrmImgSistema.h"

#include "data/ResourceHelpers.h"
#include "data/TextTable.h"
#include "shell/entry/ShellEntryResources.h"

#include <QHBoxLayout>
#include <QToolButton>

TfrmImgSistema::TfrmImgSistema(QWidget* parent) : QFrame(parent) {
    InitShellEntryResources();
    setFixedSize(kWidth, kHeight);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    Panel->setFont(font);
    outer->addWidget(Panel);

    auto* inner = new QHBoxLayout(Panel);
    inner->setContentsMargins(20, 20, 20, 20);
    img = new QToolButton(Panel);
    img->setObjectName(QStringLiteral("img"));
    img->setAutoRaise(true);
    img->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    img->setToolTip(LangText(QStringLiteral("IDS_294")));
    img->setProperty("Tag", 0);
    inner->addWidget(img);

    connect(img, &QToolButton::clicked, this,
            [this] { Q_EMIT imgClick(img->property("Tag").toInt(), tipo); });
}

void TfrmImgSistema::SetTipo(const QString& value) {
    tipo = value;
    // The resource name is "SisIcon" followed by the acronym; the icon is shown at the picture's
    // own size.
    const QPixmap badge = PngResource(QStringLiteral("SisIcon") + value);
    if (badge.isNull()) {
        img->setIcon(QIcon());
        img->setText(value);
        return;
    }
    img->setText(QString());
    img->setIcon(QIcon(badge));
    img->setIconSize(badge.size());
}
