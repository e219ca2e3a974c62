/*
 * Builds the rules text as HTML and the pictures it refers to. The constructor cuts the stones
 * from the strip, draws the picture of the entry slots, registers both with the text document
 * under made-up addresses and only then sets the HTML, whose img tags use the same addresses. The
 * points table is computed from the game's own rule function, while the prose is fixed,
 * translatable text. The names of stones and slots can be had without a window.
 */
#include "windows/unit4.h"

#include "rules/boardgeometry.h"
#include "rules/rules.h"
#include "rules/windowcolours.h"
#include "toolkit/tapplication.h"
#include "toolkit/tform.h"
#include "toolkit/tpicture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextDocument>
#include <QUrl>

namespace {
// Stone tile `type` of the strip in the device pixels of a screen of `ratio`.
QImage StoneImage(const TPicture& strip, int type, qreal ratio) {
    const TPicture tile = strip.Copy(QRect(CellWidth * type, 0, CellWidth, CellHeight));
    const QSize device = TPicture::DeviceRect(QRect(0, 0, CellWidth, CellHeight), ratio).size();
    QImage image = tile.At(ratio, device);
    // Marked with the ratio, the image keeps the logical size of one cell however many pixels it
    // holds: 2 * CellWidth pixels at ratio 2 still take up CellWidth in the text or under a
    // painter.
    image.setDevicePixelRatio(ratio);
    return image;
}

// The fifteen entry slots round a full board, drawn at half size from the
// game's own stones, each slot an arrow into the board, and the waiting stone
// at its first slot, right of the bottom row.
constexpr int SlotCell = 24;     // a cell's width in the picture
// Twenty-four by twenty-eight is the cell in logical units; the painter scales the stone tiles
// down to it.
constexpr int SlotCellHigh = 28; // and its height
constexpr QPoint SlotBoard(30, 32);
// The margins of 30 hold the side arrows and the waiting stone, the 32 above the board the arrows
// from the top, and the 4 below it the stone's frame: 180 by 176 in all.
constexpr QSize SlotPictureSize(2 * 30 + 5 * SlotCell, 32 + 5 * SlotCellHigh + 4);

// Draws board, arrows and waiting stone in logical units; the image's ratio turns them into device
// pixels. The stone types follow (2 * row + 3 * column) % 7, so the top row reads 0, 3, 6, 2, 5.
// Neighbours in a row differ by 3 and in a column by 2, modulo 7, so no two equal stones ever
// touch along a line.
QImage SlotsImage(const TPicture& strip, qreal ratio) {
    QImage image(TPicture::DeviceRect(QRect(QPoint(0, 0), SlotPictureSize), ratio).size(),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and what is not painted must let the window's
    // background through.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto cell = [](int row, int column) {
        return QRect(SlotBoard + QPoint(SlotCell * column, SlotCellHigh * row),
                     QSize(SlotCell, SlotCellHigh));
    };
    // A board as a game starts it, full and without a run.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            p.drawImage(cell(row, column), StoneImage(strip, (2 * row + 3 * column) % 7, ratio));
    const QColor brass = QColor::fromRgb(BrassLightRgb);
    const QColor shadow = QColor::fromRgb(BrassShadowRgb);
    // An arrow into the board with its point at `tip`, pointing along `along`.
    const auto arrow = [&](QPointF tip, QPointF along) {
        // The direction turned by a quarter, so one formula serves all three sides. For (1, 0) it
        // is (0, 1), and the triangle reaches from the tip 10 back and 7 to either side.
        const QPointF across(-along.y(), along.x());
        QPainterPath path;
        path.moveTo(tip);
        path.lineTo(tip - 10 * along + 7 * across);
        path.lineTo(tip - 10 * along - 7 * across);
        path.closeSubpath();
        p.setPen(QPen(shadow, 1));
        p.setBrush(brass);
        p.drawPath(path);
    };
    for (int k = 0; k < 5; ++k) {
        // Half a cell is added to aim at the middle: for k = 0 the row's middle is 32 + 14 = 46
        // and the column's 30 + 12 = 42.
        const qreal rowMiddle = SlotBoard.y() + SlotCellHigh * (k + 0.5);
        const qreal columnMiddle = SlotBoard.x() + SlotCell * (k + 0.5);
        arrow(QPointF(SlotBoard.x() - 6, rowMiddle), QPointF(1, 0));
        arrow(QPointF(columnMiddle, SlotBoard.y() - 6), QPointF(0, 1));
        // The bottom row gets no arrow on the right, since the waiting stone stands there. That
        // makes 5 + 5 + 4 arrows and one stone for the fifteen slots.
        if (k < 4)
            arrow(QPointF(SlotBoard.x() + 5 * SlotCell + 6, rowMiddle), QPointF(-1, 0));
    }
    // The waiting stone, framed, where every turn puts it first.
    const QRect waiting(SlotBoard.x() + 5 * SlotCell + 4, SlotBoard.y() + 4 * SlotCellHigh,
                        SlotCell, SlotCellHigh);
    p.drawImage(waiting, StoneImage(strip, 6, ratio));
    p.setPen(QPen(brass, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its line, so growing the rectangle by 1 puts the whole
    // frame outside the stone. Its right edge then ends at 180, just within the picture.
    p.drawRect(QRectF(waiting).adjusted(-1, -1, 1, 1));
    return image;
}
} // namespace

TForm4::TForm4(const TPicture& STONES, QWidget* parent) : QDialog(parent) {
    setupUi(this);
    SetupForm(this, QPoint(560, 150));
    // Read once: all pictures are made for the ratio the window has while it is being built.
    const qreal ratio = devicePixelRatioF();
    QTextDocument* document = Memo1->document();
    for (int type = 0; type < 7; ++type)
        document->addResource(QTextDocument::ImageResource, QUrl(QString("kamen:%1").arg(type)),
                              StoneImage(STONES, type, ratio));
    // The address must match the img tag in RulesHtml, as must those of the stones above. The
    // pictures are added before the text, so that the document finds them when it first needs
    // them.
    document->addResource(QTextDocument::ImageResource, QUrl("vstupy:"), SlotsImage(STONES, ratio));
    Memo1->setHtml(RulesHtml());
    // A scroll moves the text's pixels within the window and paints the
    // strip it uncovers; the whole text is painted anew after it, so that no
    // pixels moved from where the window system kept none stay behind.
    connect(Memo1->verticalScrollBar(), &QScrollBar::valueChanged, Memo1->viewport(),
            qOverload<>(&QWidget::update));
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm4::Button1Click));
}

TForm4::~TForm4() = default;

void TForm4::Button1Click() {
    close();
}

// Slots that feed a column are sorted out first; of the rest, those below 5 lie left of the rows
// and the others right. FedColumn and FedRow count from 0 and the player from 1, hence the added
// 1: column 3 is named as the fourth.
QString TForm4::SlotName(int slot) {
    // In the words of the screen reader, which named them first.
    if (IsTopSlot(slot))
        return QCoreApplication::translate("TAccessibility", "zhora do stĺpca %1")
            .arg(FedColumn(slot) + 1);
    if (slot < 5)
        return QCoreApplication::translate("TAccessibility", "zľava do riadku %1")
            .arg(FedRow(slot) + 1);
    return QCoreApplication::translate("TAccessibility", "sprava do riadku %1")
        .arg(FedRow(slot) + 1);
}

QString TForm4::StoneName(int type) {
    switch (type) {
    case 0:
        return tr("guľa");
    case 1:
        return tr("trojuholník");
    case 2:
        return tr("štvorec");
    case 3:
        return tr("kosoštvorec");
    case 4:
        return tr("päťuholník");
    case 5:
        return tr("šesťuholník");
    // Takes type 6, and any number outside the range as well, so the caller always gets a name.
    default:
        return tr("hviezda");
    }
}

QString TForm4::RulesHtml() {
    QString stones;
    QString names;
    QString points[3];
    // One pass fills the pictures, the names and the three lines of points, so that everything
    // about a type ends up in the same column of the table.
    for (int type = 0; type < 7; ++type) {
        stones +=
            QString("<td align=\"center\"><img src=\"kamen:%1\" width=\"%2\" height=\"%3\"></td>")
                .arg(type)
                .arg(CellWidth)
                .arg(CellHeight);
        // Each picture's stone by name, read with the table as text.
        names += QString("<td align=\"center\"><small>%1</small></td>").arg(StoneName(type));
        // Entries 0, 1 and 2 of points belong to runs of 3, 4 and 5 stones. The values come from
        // RunPoints, so the table follows a change of scoring by itself.
        for (int n = 3; n <= 5; ++n)
            points[n - 3] += QString("<td align=\"center\">%1</td>").arg(RunPoints(n, type, 1));
    }
    // The first two lines begin with an empty cell, above the labels of the lines of points. A
    // single arg call with all the strings fills the markers in one pass, so nothing inserted is
    // searched for markers again.
    const QString table =
        QString("<table cellspacing=\"0\" cellpadding=\"3\">"
                "<tr><td></td>%1</tr><tr><td></td>%2</tr>"
                "<tr><td>%3</td>%4</tr><tr><td>%5</td>%6</tr><tr><td>%7</td>%8</tr></table>")
            .arg(stones, names, tr("3 kamene"), points[0], tr("4 kamene"), points[1],
                 tr("5 kameňov"), points[2]);
    // Title and text go in unescaped: a translation that needs < or & must write it as an HTML
    // entity.
    const auto section = [](const QString& title, const QString& text) {
        return QString("<h3>%1</h3><p>%2</p>").arg(title, text);
    };
    // The limits, levels, options and keys named below are written out by hand, so a change of
    // them in the game has to be repeated here and in the translations. The slots picture belongs
    // under the section on aiming, and the table right after the section whose last sentence ends
    // in a colon.
    return section(tr("Cieľ hry"),
                   tr("Dvaja hráči sa striedajú pri jednom počítači. Vyhráva ten, kto prvý "
                      "vedie o zvolený rozdiel bodov: 200, 300 alebo 400 (Hra → Nastavenia).")) +
           section(tr("Doska a ťah"),
                   tr("Hra začína s plnou doskou, na ktorej nie sú tri rovnaké kamene v rade. "
                      "Kto je na ťahu, ukazuje orámovaný panel za jeho menom (hráč 1 vľavo, "
                      "hráč 2 vpravo) a šípka pri hodinách: červená naľavo od nich, keď ťahá "
                      "hráč 1, modrá napravo, keď ťahá hráč 2. Kameň vpravo dole pri doske je "
                      "kameň hráča na ťahu: ten vsúva.")) +
           section(tr("Mierenie"),
                   tr("Hráč na ťahu dostane kameň náhodného druhu. Myšou ho namieri na jeden z "
                      "pätnástich vstupov: päť vľavo od riadkov, päť nad stĺpcami a päť vpravo "
                      "od riadkov. Šípky ho posúvajú zo vstupu na vstup okolo dosky.")) +
           QString("<p align=\"center\"><img src=\"vstupy:\" width=\"%1\" height=\"%2\"><br>"
                   "<small>%3</small></p>")
               .arg(SlotPictureSize.width())
               .arg(SlotPictureSize.height())
               .arg(tr("Pätnásť vstupov okolo dosky; v orámovanom vpravo dole čaká kameň "
                       "na ťahu.")) +
           section(tr("Vsunutie"),
                   tr("Kliknutie, Enter alebo medzerník kameň vsunie. Zboku posunie riadok až "
                      "po jeho prvé voľné políčko; plný riadok stratí kameň na druhom konci. "
                      "Zhora kameň dopadne na stĺpec; plný stĺpec stratí spodný kameň. Kameň "
                      "nad prázdnym políčkom spadne.")) +
           section(tr("Rady"),
                   tr("Každý rovný rad troch až piatich rovnakých kameňov v riadku alebo v "
                      "stĺpci zmizne a kamene nad ním spadnú. Body za rad dostane hráč na ťahu, "
                      "nech rad postavil ktokoľvek:")) +
           table +
           section(tr("Reťaz"),
                   tr("Ďalšie rady toho istého ťahu platia viac: druhý dvakrát, tretí trikrát "
                      "a tak ďalej. Body každého radu a jeho násobok sa ukážu pod panelom "
                      "hráča, napríklad +80 ×2.")) +
           section(tr("Čas na ťah"),
                   tr("V nastaveniach možno určiť limit 5, 10 alebo 15 sekúnd na ťah. Keď čas "
                      "vyprší, kameň sa vsunie tam, kam práve mieri.")) +
           section(tr("Prestávka"),
                   tr("Kláves P hru pozastaví a znova spustí, rovnako ako položka "
                      "Pokračovať. Otvorenie ponuky hru tiež pozastaví. Počas prestávky čas "
                      "stojí.")) +
           section(tr("Proti počítaču"),
                   tr("Za hráča 2 môže hrať počítač: v ponuke Hra → Nastavenia sa v skupine "
                      "Súper zvolí Počítač a v skupine Úroveň počítača jeho úroveň. Ľahký hrá "
                      "ako začiatočník, Stredný zváži najlepšiu odpoveď súpera, Silný hľadí tri "
                      "ťahy dopredu a Majster štyri. Voľba platí od OK, ktoré začne novú hru, "
                      "a hra si ju pamätá aj pri ďalšom spustení; Súper: Hráč vráti hru dvoch "
                      "hráčov.") +
                       QLatin1Char(' ') +
                       tr("Hru proti počítaču spustí aj voľba --computer, s úrovňou "
                          "--computer=easy, normal, strong alebo master, alebo položka Hrať "
                          "proti počítaču pri hre v ponuke plochy.")) +
           section(tr("Koniec zápasu"),
                   tr("Víťaza hra ohlási a výsledok zapíše do histórie posledných desiatich "
                      "zápasov (Hra → História zápasov).")) +
           section(tr("Klávesy"),
                   tr("Šípky: mierenie okolo dosky · Enter alebo medzerník: vsunutie · P: "
                      "prestávka · Ctrl+N: nová hra · F1: pravidlá · Ctrl+Q: koniec"));
}
