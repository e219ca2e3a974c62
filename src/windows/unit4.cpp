#include "windows/unit4.h"

#include "rules/boardgeometry.h"
#include "rules/rules.h"
#include "toolkit/tapplication.h"
#include "toolkit/tform.h"
#include "toolkit/tpicture.h"

#include <QImage>
#include <QTextDocument>
#include <QUrl>

namespace {
// Stone tile `type` of the strip in the device pixels of a screen of `ratio`.
QImage StoneImage(const TPicture& strip, int type, qreal ratio) {
    const TPicture tile = strip.Copy(QRect(CellWidth * type, 0, CellWidth, CellHeight));
    const QSize device = TPicture::DeviceRect(QRect(0, 0, CellWidth, CellHeight), ratio).size();
    QImage image = tile.At(ratio, device);
    image.setDevicePixelRatio(ratio);
    return image;
}
} // namespace

TForm4::TForm4(const TPicture& STONES, QWidget* parent) : QDialog(parent) {
    setupUi(this);
    SetupForm(this, QPoint(560, 150));
    const qreal ratio = devicePixelRatioF();
    QTextDocument* document = Memo1->document();
    for (int type = 0; type < 7; ++type)
        document->addResource(QTextDocument::ImageResource, QUrl(QString("kamen:%1").arg(type)),
                              StoneImage(STONES, type, ratio));
    Memo1->setHtml(RulesHtml());
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm4::Button1Click));
}

TForm4::~TForm4() = default;

void TForm4::Button1Click() {
    close();
}

QString TForm4::RulesHtml() {
    QString stones;
    QString points[3];
    for (int type = 0; type < 7; ++type) {
        stones +=
            QString("<td align=\"center\"><img src=\"kamen:%1\" width=\"%2\" height=\"%3\"></td>")
                .arg(type)
                .arg(CellWidth)
                .arg(CellHeight);
        for (int n = 3; n <= 5; ++n)
            points[n - 3] += QString("<td align=\"center\">%1</td>").arg(RunPoints(n, type, 1));
    }
    const QString table =
        QString("<table cellspacing=\"0\" cellpadding=\"3\">"
                "<tr><td></td>%1</tr>"
                "<tr><td>%2</td>%3</tr><tr><td>%4</td>%5</tr><tr><td>%6</td>%7</tr></table>")
            .arg(stones, tr("3 kamene"), points[0], tr("4 kamene"), points[1], tr("5 kameňov"),
                 points[2]);
    const auto section = [](const QString& title, const QString& text) {
        return QString("<h3>%1</h3><p>%2</p>").arg(title, text);
    };
    return section(tr("Cieľ hry"),
                   tr("Dvaja hráči sa striedajú pri jednom počítači. Vyhráva ten, kto prvý "
                      "vedie o zvolený rozdiel bodov: 200, 300 alebo 400 (Hra → Nastavenia).")) +
           section(tr("Mierenie"),
                   tr("Hráč na ťahu dostane kameň náhodného druhu. Myšou ho namieri na jeden z "
                      "pätnástich vstupov: päť vľavo od riadkov, päť nad stĺpcami a päť vpravo "
                      "od riadkov. Šípky ho posúvajú zo vstupu na vstup okolo dosky.")) +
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
                   tr("Spustená s voľbou --computer hrá za hráča 2 počítač. Jeho úroveň sa "
                      "volí v nastaveniach v skupine Počítač: Ľahký hrá ako začiatočník, "
                      "Stredný zváži najlepšiu odpoveď súpera, Silný hľadí tri ťahy dopredu a "
                      "Majster štyri.")) +
           section(tr("Koniec zápasu"),
                   tr("Víťaza hra ohlási a výsledok zapíše do histórie posledných desiatich "
                      "zápasov (Hra → História zápasov).")) +
           section(tr("Klávesy"),
                   tr("Šípky: mierenie okolo dosky · Enter alebo medzerník: vsunutie · P: "
                      "prestávka · Ctrl+N: nová hra · F1: pravidlá · Ctrl+Q: koniec"));
}
