<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="sk">
<context>
    <name>Launcher</name>
    <message>
        <source>Tarvelo sa nedá spustiť: %1</source>
        <translation>Tarvelo cannot start: %1</translation>
    </message>
    <message>
        <source>nedá sa pripraviť jeho priečinok s údajmi
%1

Nedá sa vytvoriť priečinok %2: %3</source>
        <translation>it cannot prepare its data folder
%1

Cannot make the folder %2: %3</translation>
    </message>
    <message>
        <source>nedá sa pripraviť jeho priečinok s údajmi
%1

Nedá sa vytvoriť súbor s históriou %2: %3</source>
        <translation>it cannot prepare its data folder
%1

Cannot make the history file %2: %3</translation>
    </message>
    <message>
        <source>nedá sa pripraviť jeho priečinok s údajmi
%1

Obrázky hry sa nedajú nájsť v %2: %3</source>
        <translation>it cannot prepare its data folder
%1

Cannot find the game&apos;s pictures in %2: %3</translation>
    </message>
    <message>
        <source>nedá sa pripraviť jeho priečinok s údajmi
%1

Nedá sa odstrániť starý súbor %2: %3</source>
        <translation>it cannot prepare its data folder
%1

Cannot remove the old %2: %3</translation>
    </message>
    <message>
        <source>nedá sa pripraviť jeho priečinok s údajmi
%1

Nedá sa prepojiť obrázok %2: %3</source>
        <translation>it cannot prepare its data folder
%1

Cannot link the picture %2: %3</translation>
    </message>
    <message>
        <source>nedá sa pripraviť jeho priečinok s údajmi
%1

Nedá sa vstúpiť do priečinka %2: %3</source>
        <translation>it cannot prepare its data folder
%1

Cannot enter the folder %2: %3</translation>
    </message>
    <message>
        <source>cesta %1/%2 je príliš dlhá.</source>
        <translation>the path %1/%2 is too long.</translation>
    </message>
    <message>
        <source>nenachádza svoj vlastný priečinok.</source>
        <translation>it cannot find its own folder.</translation>
    </message>
    <message>
        <source>ani XDG_DATA_HOME, ani HOME neurčuje priečinok pre jeho údaje.</source>
        <translation>neither XDG_DATA_HOME nor HOME names a folder for its data.</translation>
    </message>
    <message>
        <source>cesta k jeho priečinku s údajmi je príliš dlhá.</source>
        <translation>the path of its data folder is too long.</translation>
    </message>
    <message>
        <source>chýba jeho program %1.</source>
        <translation>its program %1 is missing.</translation>
    </message>
    <message>
        <source>jeho program %1 sa nedá spustiť: %2</source>
        <translation>its program %1 cannot be started: %2</translation>
    </message>
    <message>
        <source>nedá sa pripraviť jeho priečinok s údajmi
%1

Nedá sa pozrieť do priečinka %2: %3</source>
        <translation>it cannot prepare its data folder
%1

Cannot look at the folder %2: %3</translation>
    </message>
    <message>
        <source>jeho priečinok s údajmi nie je bezpečný na zápis
%1

%2: nie je to priečinok.</source>
        <translation>its data folder is not safe to write in
%1

%2: it is not a folder.</translation>
    </message>
    <message>
        <source>jeho priečinok s údajmi nie je bezpečný na zápis
%1

%2: patrí inému používateľovi, ktorý by doň mohol vložiť odkazy na vaše súbory.</source>
        <translation>its data folder is not safe to write in
%1

%2: it belongs to another user, who could put links to your files in it.</translation>
    </message>
    <message>
        <source>jeho priečinok s údajmi nie je bezpečný na zápis
%1

%2: môžu doň zapisovať aj iní a mohli by doň vložiť odkazy na vaše súbory.</source>
        <translation>its data folder is not safe to write in
%1

%2: others may write in it and could put links to your files in it.</translation>
    </message>
    <message>
        <source>jeho priečinok s údajmi nie je bezpečný na zápis
%1

%2: je to odkaz na iný priečinok, ktorého súbory by hra menila.</source>
        <translation>its data folder is not safe to write in
%1

%2: it is a link to another folder, whose files the game would change.</translation>
    </message>
    <message>
        <source>jeho priečinok s údajmi obsahuje váš súbor tam, kde hra uchováva svoj obrázok
%1

Presuňte ho inam a spustite hru znova.</source>
        <translation>its data folder holds a file of yours where the game keeps its picture
%1

Move it elsewhere and start the game again.</translation>
    </message>
    <message>
        <source>jeho priečinok s údajmi nie je bezpečný na zápis
%1

%2: je to odkaz iného používateľa, ktorý ho môže kedykoľvek presmerovať inam.</source>
        <translation>its data folder is not safe to write in
%1

%2: it is a link of another user, who can point it elsewhere at any time.</translation>
    </message>
</context>
<context>
    <name>TAccessibility</name>
    <message>
        <source>Hracia plocha</source>
        <translation>Board</translation>
    </message>
    <message>
        <source>stĺpec %1</source>
        <translation>column %1</translation>
    </message>
    <message>
        <source>riadok %1</source>
        <translation>row %1</translation>
    </message>
    <message>
        <source>Body %1: %2</source>
        <translation>Points %1: %2</translation>
    </message>
    <message>
        <source>prázdne</source>
        <translation>empty</translation>
    </message>
    <message>
        <source>zhora do stĺpca %1</source>
        <translation>from above into column %1</translation>
    </message>
    <message>
        <source>zľava do riadku %1</source>
        <translation>from the left into row %1</translation>
    </message>
    <message>
        <source>sprava do riadku %1</source>
        <translation>from the right into row %1</translation>
    </message>
    <message>
        <source>riadok %1, stĺpec %2: %3</source>
        <translation>row %1, column %2: %3</translation>
    </message>
    <message>
        <source>Kameň na ťahu</source>
        <translation>Stone to play</translation>
    </message>
    <message>
        <source>Kameň na ťahu: %1, %2</source>
        <translation>Stone to play: %1, %2</translation>
    </message>
    <message>
        <source>bez bodov</source>
        <translation>no points</translation>
    </message>
    <message>
        <source>%1, spolu %2</source>
        <translation>%1, %2 in all</translation>
    </message>
    <message>
        <source>%1: %2. Body %3: %4, %5: %6.</source>
        <translation>%1: %2. Points %3: %4, %5: %6.</translation>
    </message>
    <message>
        <source>Meno hráča 1</source>
        <translation>Name of player 1</translation>
    </message>
    <message>
        <source>Meno hráča 2</source>
        <translation>Name of player 2</translation>
    </message>
    <message>
        <source>Na ťahu: %1.</source>
        <translation>On move: %1.</translation>
    </message>
    <message>
        <source>História zápasov</source>
        <translation>Match history</translation>
    </message>
    <message>
        <source>Hráč 1</source>
        <translation>Player 1</translation>
    </message>
    <message>
        <source>Skóre</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>Hráč 2</source>
        <translation>Player 2</translation>
    </message>
    <message>
        <source>zápas %1</source>
        <translation>match %1</translation>
    </message>
    <message>
        <source>%1: %2 bodov</source>
        <translation>%1: %2 points</translation>
    </message>
    <message>
        <source>Body za rad troch</source>
        <translation>Points for a run of three</translation>
    </message>
    <message>
        <source>Vrátené ťahy: %1. Body %2: %3, %4: %5. Na ťahu: %6.</source>
        <translation>Moves taken back: %1. Points %2: %3, %4: %5. On move: %6.</translation>
    </message>
    <message>
        <source>Nová hra. Na ťahu: %1.</source>
        <translation>New game. On move: %1.</translation>
    </message>
    <message>
        <source>Hra je pozastavená, čas na ťah však beží.</source>
        <translation>The game is paused, but the move clock runs.</translation>
    </message>
    <message>
        <source>Hra je pozastavená. Pokračuje kláves P alebo Hra → Pokračovať.</source>
        <translation>The game is paused. P or Game → Continue goes on.</translation>
    </message>
    <message>
        <source>Hra pokračuje. Na ťahu: %1.</source>
        <translation>The game goes on. On move: %1.</translation>
    </message>
    <message>
        <source>Hra pokračuje.</source>
        <translation>The game goes on.</translation>
    </message>
    <message>
        <source>Vyhral %1.</source>
        <translation>%1 wins.</translation>
    </message>
    <message>
        <source>%1 vkladá: %2, %3.</source>
        <translation>%1 pushes: %2, %3.</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>TComputer</name>
    <message>
        <source>úroveň: ľahký</source>
        <translation>level: easy</translation>
    </message>
    <message>
        <source>úroveň: stredný</source>
        <translation>level: normal</translation>
    </message>
    <message>
        <source>úroveň: silný</source>
        <translation>level: strong</translation>
    </message>
    <message>
        <source>úroveň: majster</source>
        <translation>level: master</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Hráč1</source>
        <translation>Player1</translation>
    </message>
    <message>
        <source>Hráč2</source>
        <translation>Player2</translation>
    </message>
    <message>
        <source>&amp;Hra</source>
        <translation>&amp;Game</translation>
    </message>
    <message>
        <source>P&amp;omoc</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>P&amp;okračovať</source>
        <translation>&amp;Continue</translation>
    </message>
    <message>
        <source>&amp;Nová hra</source>
        <translation>&amp;New game</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>&amp;História zápasov</source>
        <translation>Match &amp;history</translation>
    </message>
    <message>
        <source>Na&amp;stavenia</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>&amp;Koniec</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Pravidlá h&amp;ry</source>
        <translation>&amp;Rules of the game</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>&amp;O hre</source>
        <translation>&amp;About the game</translation>
    </message>
    <message>
        <source>&amp;Vrátiť ťah</source>
        <translation>&amp;Take Back Move</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Otvoriť &amp;zápas...</source>
        <translation>&amp;Open match...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Uložiť zápas...</source>
        <translation>Sa&amp;ve match...</translation>
    </message>
    <message>
        <source>Šta&amp;tistiky</source>
        <translation>St&amp;atistics</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Ďalší zápas začne Nová hra (Ctrl+N).</source>
        <translation>New game (Ctrl+N) starts the next match.</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Nastavenia</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Mená Hráčov</source>
        <translation>Players&apos; names</translation>
    </message>
    <message>
        <source>Hráč1</source>
        <translation>Player1</translation>
    </message>
    <message>
        <source>Hráč2</source>
        <translation>Player2</translation>
    </message>
    <message>
        <source>Časový limit na ťah</source>
        <translation>Time limit per move</translation>
    </message>
    <message>
        <source>Bez časového limitu</source>
        <translation>No time limit</translation>
    </message>
    <message>
        <source>5 sekúnd</source>
        <translation>5 seconds</translation>
    </message>
    <message>
        <source>10 sekúnd</source>
        <translation>10 seconds</translation>
    </message>
    <message>
        <source>15 sekúnd</source>
        <translation>15 seconds</translation>
    </message>
    <message>
        <source>Bodový rozdiel na výhru</source>
        <translation>Lead that wins</translation>
    </message>
    <message>
        <source>200 bodov</source>
        <translation>200 points</translation>
    </message>
    <message>
        <source>300 bodov</source>
        <translation>300 points</translation>
    </message>
    <message>
        <source>400 bodov</source>
        <translation>400 points</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Počítač</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Ľahký</source>
        <translation>Easy</translation>
    </message>
    <message>
        <source>Stredný</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Silný</source>
        <translation>Strong</translation>
    </message>
    <message>
        <source>Majster</source>
        <translation>Master</translation>
    </message>
    <message>
        <source>Súper</source>
        <translation>Opponent</translation>
    </message>
    <message>
        <source>Hráč</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>Úroveň počítača</source>
        <translation>Computer level</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Hist. zápasov</source>
        <translation>Match history</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Pravidlá hry</source>
        <translation>Rules of the game</translation>
    </message>
    <message>
        <source>Zavrieť</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>3 kamene</source>
        <translation>3 stones</translation>
    </message>
    <message>
        <source>4 kamene</source>
        <translation>4 stones</translation>
    </message>
    <message>
        <source>5 kameňov</source>
        <translation>5 stones</translation>
    </message>
    <message>
        <source>Cieľ hry</source>
        <translation>Goal</translation>
    </message>
    <message>
        <source>Dvaja hráči sa striedajú pri jednom počítači. Vyhráva ten, kto prvý vedie o zvolený rozdiel bodov: 200, 300 alebo 400 (Hra → Nastavenia).</source>
        <translation>Two players take turns at one computer. The first to lead by the chosen difference of points wins: 200, 300 or 400 (Game → Settings).</translation>
    </message>
    <message>
        <source>Mierenie</source>
        <translation>Aiming</translation>
    </message>
    <message>
        <source>Hráč na ťahu dostane kameň náhodného druhu. Myšou ho namieri na jeden z pätnástich vstupov: päť vľavo od riadkov, päť nad stĺpcami a päť vpravo od riadkov. Šípky ho posúvajú zo vstupu na vstup okolo dosky.</source>
        <translation>The player on move gets a stone of a random kind and aims it with the mouse at one of fifteen entries: five left of the rows, five above the columns and five right of the rows. The arrow keys move it from entry to entry around the board.</translation>
    </message>
    <message>
        <source>Vsunutie</source>
        <translation>Pushing</translation>
    </message>
    <message>
        <source>Kliknutie, Enter alebo medzerník kameň vsunie. Zboku posunie riadok až po jeho prvé voľné políčko; plný riadok stratí kameň na druhom konci. Zhora kameň dopadne na stĺpec; plný stĺpec stratí spodný kameň. Kameň nad prázdnym políčkom spadne.</source>
        <translation>A click, Enter or Space pushes the stone in. From the side it pushes the row up to its first empty cell; a full row loses the stone at its other end. From above the stone drops onto the column; a full column loses its bottom stone. A stone over an empty cell falls.</translation>
    </message>
    <message>
        <source>Rady</source>
        <translation>Runs</translation>
    </message>
    <message>
        <source>Každý rovný rad troch až piatich rovnakých kameňov v riadku alebo v stĺpci zmizne a kamene nad ním spadnú. Body za rad dostane hráč na ťahu, nech rad postavil ktokoľvek:</source>
        <translation>Every straight run of three to five equal stones in a row or a column vanishes, and the stones above it fall. The player on move gets the run&apos;s points, whoever built it:</translation>
    </message>
    <message>
        <source>Reťaz</source>
        <translation>Chains</translation>
    </message>
    <message>
        <source>Ďalšie rady toho istého ťahu platia viac: druhý dvakrát, tretí trikrát a tak ďalej. Body každého radu a jeho násobok sa ukážu pod panelom hráča, napríklad +80 ×2.</source>
        <translation>Further runs of the same move count more: the second twice, the third three times, and so on. Each run&apos;s points and its factor show under the player&apos;s panel, for example +80 ×2.</translation>
    </message>
    <message>
        <source>Čas na ťah</source>
        <translation>Time per move</translation>
    </message>
    <message>
        <source>V nastaveniach možno určiť limit 5, 10 alebo 15 sekúnd na ťah. Keď čas vyprší, kameň sa vsunie tam, kam práve mieri.</source>
        <translation>The settings can set a limit of 5, 10 or 15 seconds per move. When the time runs out, the stone goes in where it is aimed.</translation>
    </message>
    <message>
        <source>Prestávka</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Kláves P hru pozastaví a znova spustí, rovnako ako položka Pokračovať. Otvorenie ponuky hru tiež pozastaví. Počas prestávky čas stojí.</source>
        <translation>The P key pauses the game and starts it again, as the item Continue does. Opening a menu pauses the game too. While it is paused the clock stands still.</translation>
    </message>
    <message>
        <source>Koniec zápasu</source>
        <translation>End of the match</translation>
    </message>
    <message>
        <source>Víťaza hra ohlási a výsledok zapíše do histórie posledných desiatich zápasov (Hra → História zápasov).</source>
        <translation>The game announces the winner and writes the result into the history of the last ten matches (Game → Match history).</translation>
    </message>
    <message>
        <source>Klávesy</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>Šípky: mierenie okolo dosky · Enter alebo medzerník: vsunutie · P: prestávka · Ctrl+N: nová hra · F1: pravidlá · Ctrl+Q: koniec</source>
        <translation>Arrows: aim around the board · Enter or Space: push · P: pause · Ctrl+N: new game · F1: rules · Ctrl+Q: quit</translation>
    </message>
    <message>
        <source>Proti počítaču</source>
        <translation>Against the computer</translation>
    </message>
    <message>
        <source>guľa</source>
        <translation>ball</translation>
    </message>
    <message>
        <source>trojuholník</source>
        <translation>triangle</translation>
    </message>
    <message>
        <source>štvorec</source>
        <translation>square</translation>
    </message>
    <message>
        <source>kosoštvorec</source>
        <translation>diamond</translation>
    </message>
    <message>
        <source>päťuholník</source>
        <translation>pentagon</translation>
    </message>
    <message>
        <source>šesťuholník</source>
        <translation>hexagon</translation>
    </message>
    <message>
        <source>hviezda</source>
        <translation>star</translation>
    </message>
    <message>
        <source>Doska a ťah</source>
        <translation>The board and the turn</translation>
    </message>
    <message>
        <source>Hra začína s plnou doskou, na ktorej nie sú tri rovnaké kamene v rade. Kto je na ťahu, ukazuje orámovaný panel za jeho menom (hráč 1 vľavo, hráč 2 vpravo) a šípka pri hodinách: červená naľavo od nich, keď ťahá hráč 1, modrá napravo, keď ťahá hráč 2. Kameň vpravo dole pri doske je kameň hráča na ťahu: ten vsúva.</source>
        <translation>The game starts with a full board on which no three equal stones stand in a line. The framed panel behind a name shows who is on move (player 1 on the left, player 2 on the right), and so does the arrow by the clock: red, left of it, while player 1 moves; blue, right of it, while player 2 moves. The stone at the bottom right of the board is the stone of the player on move: the one they push in.</translation>
    </message>
    <message>
        <source>Pätnásť vstupov okolo dosky; v orámovanom vpravo dole čaká kameň na ťahu.</source>
        <translation>The fifteen entry slots round the board; the stone to play waits in the framed one at the bottom right.</translation>
    </message>
    <message>
        <source>Za hráča 2 môže hrať počítač: v ponuke Hra → Nastavenia sa v skupine Súper zvolí Počítač a v skupine Úroveň počítača jeho úroveň. Ľahký hrá ako začiatočník, Stredný zváži najlepšiu odpoveď súpera, Silný hľadí tri ťahy dopredu a Majster štyri. Voľba platí od OK, ktoré začne novú hru, a hra si ju pamätá aj pri ďalšom spustení; Súper: Hráč vráti hru dvoch hráčov.</source>
        <translation>The computer can play player 2: in the menu Game → Settings, choose Computer in the group Opponent and its level in the group Computer level. Easy plays like a beginner, Normal weighs the opponent&apos;s best answer, Strong looks three moves ahead and Master four. The choice takes effect with OK, which starts a new game, and the game remembers it at the next start too; Opponent: Player brings back the game of two players.</translation>
    </message>
    <message>
        <source>Hru proti počítaču spustí aj voľba --computer, s úrovňou --computer=easy, normal, strong alebo master, alebo položka Hrať proti počítaču pri hre v ponuke plochy.</source>
        <translation>The game against the computer also starts with the option --computer, with a level --computer=easy, normal, strong or master, or with the item Play against the computer at the game in the desktop&apos;s menu.</translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <source>O hre</source>
        <translation>About the game</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Verzia %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>História zápasov sa ukladá do súboru %1.</source>
        <translation>The match history is kept in the file %1.</translation>
    </message>
    <message>
        <source>Tarvelo je slobodný softvér: môžete ho šíriť a meniť podľa licencie GNU General Public License, verzie 3 alebo (podľa vašej voľby) ktorejkoľvek neskoršej. Je bez akejkoľvek záruky; celé znenie licencie je v súbore LICENSE.</source>
        <translation>Tarvelo is free software: you may share and change it under the GNU General Public License, version 3 or (at your option) any later version. It comes with no warranty at all; the licence&apos;s full text is in the file LICENSE.</translation>
    </message>
</context>
<context>
    <name>TForm6</name>
    <message>
        <source>Štatistiky</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>&amp;Dvojice</source>
        <translation>&amp;Pairs</translation>
    </message>
    <message>
        <source>Dvojice</source>
        <translation>Pairs</translation>
    </message>
    <message>
        <source>&amp;Zápasy vybranej dvojice</source>
        <translation>&amp;Matches of the chosen pair</translation>
    </message>
    <message>
        <source>Zápasy vybranej dvojice</source>
        <translation>Matches of the chosen pair</translation>
    </message>
    <message>
        <source>&amp;Hráči</source>
        <translation>P&amp;layers</translation>
    </message>
    <message>
        <source>Hráči</source>
        <translation>Players</translation>
    </message>
    <message>
        <source>&amp;Proti počítaču</source>
        <translation>Against the &amp;computer</translation>
    </message>
    <message>
        <source>Proti počítaču</source>
        <translation>Against the computer</translation>
    </message>
    <message>
        <source>Zavrieť</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Hráč</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>Súper</source>
        <translation>Opponent</translation>
    </message>
    <message>
        <source>Zápasy</source>
        <translation>Matches</translation>
    </message>
    <message>
        <source>Výhry hráča</source>
        <translation>Player&apos;s wins</translation>
    </message>
    <message>
        <source>Výhry súpera</source>
        <translation>Opponent&apos;s wins</translation>
    </message>
    <message>
        <source>Nedohrané</source>
        <translation>Unfinished</translation>
    </message>
    <message>
        <source>Body hráča</source>
        <translation>Player&apos;s points</translation>
    </message>
    <message>
        <source>Body súpera</source>
        <translation>Opponent&apos;s points</translation>
    </message>
    <message>
        <source>Najväčší rozdiel</source>
        <translation>Largest margin</translation>
    </message>
    <message>
        <source>Najdlhšia reťaz</source>
        <translation>Longest chain</translation>
    </message>
    <message>
        <source>Najlepší ťah</source>
        <translation>Best move</translation>
    </message>
    <message>
        <source>Naposledy</source>
        <translation>Last played</translation>
    </message>
    <message>
        <source>Dátum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Výsledok</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Ťahy</source>
        <translation>Moves</translation>
    </message>
    <message>
        <source>Trvanie</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Výhry</source>
        <translation>Wins</translation>
    </message>
    <message>
        <source>Prehry</source>
        <translation>Losses</translation>
    </message>
    <message>
        <source>Podiel výhier</source>
        <translation>Share of wins</translation>
    </message>
    <message>
        <source>Úroveň</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>Výhry hráčov</source>
        <translation>Players&apos; wins</translation>
    </message>
    <message>
        <source>Výhry počítača</source>
        <translation>Computer&apos;s wins</translation>
    </message>
    <message>
        <source>d. M. yyyy H:mm</source>
        <extracomment>The date and time a match began, as QDateTime::toString writes it.</extracomment>
        <translation>yyyy-MM-dd HH:mm</translation>
    </message>
    <message>
        <source>Ľahký</source>
        <translation>Easy</translation>
    </message>
    <message>
        <source>Stredný</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Silný</source>
        <translation>Strong</translation>
    </message>
    <message>
        <source>Majster</source>
        <translation>Master</translation>
    </message>
    <message>
        <source>%1 %</source>
        <extracomment>A share of wins in per cent.</extracomment>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Výhra: %1</source>
        <translation>Won by %1</translation>
    </message>
    <message>
        <source>Nedohraný</source>
        <translation>Unfinished</translation>
    </message>
    <message>
        <source>Prebieha</source>
        <translation>In progress</translation>
    </message>
    <message>
        <source>%1 : %2</source>
        <extracomment>The two players&apos; points in a match, the first player&apos;s first.</extracomment>
        <translation>%1 : %2</translation>
    </message>
</context>
<context>
    <name>THra</name>
    <message>
        <source>Vyhral %1 !!!</source>
        <translation>%1 wins!</translation>
    </message>
    <message>
        <source>pozadie.png</source>
        <extracomment>The board&apos;s background picture, whose legend has a heading: the file of the translation&apos;s own picture.</extracomment>
        <translation>pozadie-en.png</translation>
    </message>
    <message>
        <source>zapasy.png</source>
        <extracomment>The history window&apos;s picture, whose columns have headings: the file of the translation&apos;s own picture.</extracomment>
        <translation>zapasy-en.png</translation>
    </message>
    <message>
        <source>Konečné skóre: %1 %2 : %3 %4</source>
        <extracomment>The second line of the winner&apos;s box: both names with their points.</extracomment>
        <translation>Final score: %1 %2 : %3 %4</translation>
    </message>
</context>
<context>
    <name>TMatchFile</name>
    <message>
        <source>Súbor „%1“ neexistuje.</source>
        <translation>The file &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>Súbor „%1“ sa nedá čítať: nemáte naň právo.</source>
        <translation>The file &quot;%1&quot; cannot be read: you have no right to read it.</translation>
    </message>
    <message>
        <source>Súbor „%1“ sa nedá prečítať: %2.</source>
        <translation>The file &quot;%1&quot; cannot be read: %2.</translation>
    </message>
    <message>
        <source>„%1“ nie je obyčajný súbor, ale priečinok, zariadenie alebo rúra.</source>
        <translation>&quot;%1&quot; is not an ordinary file but a folder, a device or a pipe.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je na zápas priveľký: má viac ako %2 MB.</source>
        <translation>The file &quot;%1&quot; is too large for a match: it holds more than %2 MB.</translation>
    </message>
    <message>
        <source>Súbor „%1“ nie je zápas hry Tarvelo.</source>
        <translation>The file &quot;%1&quot; is not a Tarvelo match.</translation>
    </message>
    <message>
        <source>Súbor „%1“ zapísala novšia verzia hry Tarvelo (formát %2); táto verzia číta formát %3.</source>
        <translation>The file &quot;%1&quot; was written by a newer version of Tarvelo (format %2); this version reads format %3.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je neúplný: končí riadkom %2, chýba riadok „%3“.</source>
        <translation>The file &quot;%1&quot; is incomplete: it ends at line %2, without the line &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: má tam byť riadok „%3“.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: the line &quot;%3&quot; belongs there.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: riadok je dlhší ako %3 bajtov.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: the line is longer than %3 bytes.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: riadok obsahuje riadiaci znak alebo bajt NUL.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: the line holds a control character or a NUL byte.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: text nie je v kódovaní UTF-8.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: the text is not UTF-8.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: hodnota „%3“ sa nedá prečítať.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: the value &quot;%3&quot; cannot be read.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: %3 je %4, mimo medzí %5 až %6.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: %3 is %4, outside the bounds %5 to %6.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: %3 má viac ako %4 bajtov.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: %3 has more than %4 bytes.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: riadok dosky musí mať päť číslic od 0 do 7.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: a row of the board must be five digits from 0 to 7.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: takú dosku hra mať nemôže (kameň nad prázdnym políčkom alebo trojica, ktorá mala zmiznúť).</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: the game cannot have such a board (a stone over an empty cell, or three in a line that should have gone).</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: má tam byť ťah %3.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: move %3 belongs there.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: za riadkom „end“ už nič nesmie byť.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: nothing may follow the line &quot;end&quot;.</translation>
    </message>
    <message>
        <source>Zápas sa nedá uložiť do súboru: je priveľký alebo má hodnotu, akú hra nemôže mať.</source>
        <translation>The match cannot be saved to a file: it is too large or holds a value the game cannot have.</translation>
    </message>
    <message>
        <source>Súbor „%1“ je poškodený na riadku %2: ťah nemá tvar „move N: player P slot S stone K points B runs R time T next X random G“.</source>
        <translation>The file &quot;%1&quot; is damaged at line %2: the move is not of the form &quot;move N: player P slot S stone K points B runs R time T next X random G&quot;.</translation>
    </message>
    <message>
        <source>Zápas sa nedá uložiť do súboru „%1“: %2.</source>
        <translation>The match cannot be saved to the file &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>Zápas je v súbore „%1“, no nemusí prežiť výpadok napájania: %2.</source>
        <translation>The match is in the file &quot;%1&quot;, but it may not survive a power failure: %2.</translation>
    </message>
</context>
<context>
    <name>TMatchKeeper</name>
    <message>
        <source>Uložené zápasy nie sú databáza; súbor je odložený ako %1 a začína sa nová hra.</source>
        <translation>The saved matches are not a database; the file is kept aside as %1 and a new game begins.</translation>
    </message>
    <message>
        <source>Uložené zápasy sú poškodené; súbor je odložený ako %1 a začína sa nová hra.</source>
        <translation>The saved matches are damaged; the file is kept aside as %1 and a new game begins.</translation>
    </message>
    <message>
        <source>Uložené zápasy sú z novšej verzie hry; súbor je odložený ako %1 a začína sa nová hra.</source>
        <translation>The saved matches are from a newer version of the game; the file is kept aside as %1 and a new game begins.</translation>
    </message>
    <message>
        <source>Uložené zápasy drží iný program; súbor je odložený ako %1 a začína sa nová hra.</source>
        <translation>Another program holds the saved matches; the file is kept aside as %1 and a new game begins.</translation>
    </message>
    <message>
        <source>Uložené zápasy obsahujú nemožné ťahy; súbor je odložený ako %1 a začína sa nová hra.</source>
        <translation>The saved matches hold impossible moves; the file is kept aside as %1 and a new game begins.</translation>
    </message>
    <message>
        <source>Vrátiť ťah</source>
        <translation>Take Back Move</translation>
    </message>
    <message>
        <source>%1, súhlasíš s vrátením posledného ťahu?</source>
        <translation>%1, do you agree to take back the last move?</translation>
    </message>
    <message>
        <source>Do priečinka s údajmi sa nedá zapisovať; zápasy sa neuchovávajú.</source>
        <translation>The data folder cannot be written to; matches are not kept.</translation>
    </message>
</context>
<context>
    <name>TOptions</name>
    <message>
        <source>Tarvelo: hra s kameňmi pre dvoch hráčov pri jednej obrazovke.</source>
        <translation>Tarvelo: a stone-pushing game for two players at one screen.</translation>
    </message>
    <message>
        <source>Neznámy argument: %1</source>
        <translation>Unknown argument: %1</translation>
    </message>
    <message>
        <source>Počítač hrá za hráča 2 na úrovni easy (ľahký), normal (stredný), strong (silný) alebo master (majster); samotné --computer je normal.</source>
        <translation>The computer plays player 2 at level easy, normal, strong or master; plain --computer is normal.</translation>
    </message>
    <message>
        <source>Neznáma úroveň počítača: %1 (easy, normal, strong alebo master)</source>
        <translation>Unknown computer level: %1 (easy, normal, strong or master)</translation>
    </message>
    <message>
        <source>SÚBOR</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Zápas zo súboru .tarvelo, ktorý sa prehrá.</source>
        <translation>A match from a .tarvelo file, to be replayed.</translation>
    </message>
    <message>
        <source>[SÚBOR]</source>
        <translation>[FILE]</translation>
    </message>
</context>
<context>
    <name>TPicture</name>
    <message>
        <source>Unable to open file %1</source>
        <translation>Unable to open file %1</translation>
    </message>
    <message>
        <source>Unable to open file %1: not an ordinary file</source>
        <translation>Unable to open file %1: not an ordinary file</translation>
    </message>
    <message>
        <source>Invalid graphic in file %1: %2</source>
        <translation>Invalid graphic in file %1: %2</translation>
    </message>
    <message>
        <source>Invalid graphic in file %1: the file is incomplete</source>
        <translation>Invalid graphic in file %1: the file is incomplete</translation>
    </message>
</context>
<context>
    <name>TReplayWindow</name>
    <message>
        <source>Záznam zápasu</source>
        <translation>Match replay</translation>
    </message>
    <message>
        <source>Dohrať ako novú hru</source>
        <translation>Play on as a new game</translation>
    </message>
    <message>
        <source>Záznam zápasu: %1</source>
        <translation>Match replay: %1</translation>
    </message>
    <message>
        <source>Na začiatok (Home)</source>
        <translation>To the start (Home)</translation>
    </message>
    <message>
        <source>Ťah späť (šípka vľavo)</source>
        <translation>One move back (Left arrow)</translation>
    </message>
    <message>
        <source>Prehrať alebo zastaviť (medzerník)</source>
        <translation>Play or pause (Space)</translation>
    </message>
    <message>
        <source>Ťah vpred (šípka vpravo)</source>
        <translation>One move on (Right arrow)</translation>
    </message>
    <message>
        <source>Na koniec (End)</source>
        <translation>To the end (End)</translation>
    </message>
    <message>
        <source>rýchlosť %1×</source>
        <translation>speed %1×</translation>
    </message>
    <message>
        <source>Rýchlosť prehrávania (+ a −)</source>
        <translation>Replay speed (+ and −)</translation>
    </message>
    <message>
        <source>%1 – %2</source>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>Rozdiel na výhru: %1</source>
        <translation>Winning difference: %1</translation>
    </message>
    <message>
        <source>%1 : %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Vyhral %1, %2</source>
        <translation>%1 won, %2</translation>
    </message>
    <message>
        <source>Nedohraný, prerušený novou hrou, %1</source>
        <translation>Unfinished, ended by a new game, %1</translation>
    </message>
    <message>
        <source>Nedohraný, %1</source>
        <translation>Unfinished, %1</translation>
    </message>
    <message>
        <source>… a ďalšie: %1</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Záznam súhlasí s pravidlami.</source>
        <translation>The record agrees with the rules.</translation>
    </message>
    <message>
        <source>Záznam nesúhlasí s pravidlami; ukazuje sa, čo dávajú pravidlá:</source>
        <translation>The record disagrees with the rules; what the rules give is shown:</translation>
    </message>
    <message>
        <source>Začiatok</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Zastavené. %1</source>
        <translation>Paused. %1</translation>
    </message>
    <message>
        <source>Začiatok zápasu. Na ťahu: %1.</source>
        <translation>Start of the match. On move: %1.</translation>
    </message>
    <message>
        <source>Ťah %1 z %2: %3 Body %4: %5, %6: %7.</source>
        <translation>Move %1 of %2: %3 Points %4: %5, %6: %7.</translation>
    </message>
    <message>
        <source>Vyhral %1.</source>
        <translation>%1 won.</translation>
    </message>
    <message>
        <source>bez bodov</source>
        <translation>no points</translation>
    </message>
    <message>
        <source>%1 bodov (%2)</source>
        <translation>%1 points (%2)</translation>
    </message>
    <message>
        <source>Začiatočná plocha má políčko, aké hra nepozná; záznam sa nedá prehrať.</source>
        <translation>The initial board has a cell the game does not know; the record cannot be replayed.</translation>
    </message>
    <message>
        <source>Začiatočná plocha obsahuje rad troch, ktorý by pravidlá odstránili.</source>
        <translation>The initial board holds a run of three that the rules would have removed.</translation>
    </message>
    <message>
        <source>Ťah %1 je v zázname očíslovaný %2.</source>
        <translation>Move %1 is numbered %2 in the record.</translation>
    </message>
    <message>
        <source>Ťah %1 je v zázname pripísaný hráčovi, ktorý nebol na ťahu.</source>
        <translation>Move %1 is given in the record to the player who was not on move.</translation>
    </message>
    <message>
        <source>Ťah %1 vkladá kameň na miesto %2, aké hra nemá; ďalej sa záznam nedá prehrať.</source>
        <translation>Move %1 puts the stone in at slot %2, which the game does not have; the record cannot be replayed further.</translation>
    </message>
    <message>
        <source>Ťah %1 vkladá kameň %2, aký hra nemá; ďalej sa záznam nedá prehrať.</source>
        <translation>Move %1 puts in stone %2, which the game does not have; the record cannot be replayed further.</translation>
    </message>
    <message>
        <source>Ťah %1 vkladá kameň %2, hoci na ťahu bol kameň %3.</source>
        <translation>Move %1 puts in a %2, though the stone drawn was a %3.</translation>
    </message>
    <message>
        <source>Ťah %1 má v zázname %2 bodov, podľa pravidiel %3.</source>
        <translation>Move %1 has %2 points in the record, %3 by the rules.</translation>
    </message>
    <message>
        <source>Ťah %1 má v zázname rady „%2“, podľa pravidiel „%3“.</source>
        <translation>Move %1 has the runs “%2” in the record, “%3” by the rules.</translation>
    </message>
    <message>
        <source>Ťah %1 nasleduje po konci zápasu, ktorý podľa pravidiel skončil ťahom %2.</source>
        <translation>Move %1 comes after the end of the match, which by the rules ended with move %2.</translation>
    </message>
    <message>
        <source>Záznam uvádza konečné skóre %1, podľa pravidiel je %2.</source>
        <translation>The record gives the final score %1; by the rules it is %2.</translation>
    </message>
    <message>
        <source>Záznam uvádza výhru, no podľa pravidiel nikto nevedie o %1 bodov (skóre %2).</source>
        <translation>The record says the match was won, but by the rules no player leads by %1 points (score %2).</translation>
    </message>
    <message>
        <source>Záznam uvádza nedohraný zápas, no podľa pravidiel skončil ťahom %1.</source>
        <translation>The record says the match is unfinished, but by the rules it ended with move %1.</translation>
    </message>
    <message>
        <source>%1: %2, %3, %4.</source>
        <translation>%1: %2, %3, %4.</translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
</context>
<context>
    <name>TReplays</name>
    <message>
        <source>Zápasy Tarvelo (*%1);;Všetky súbory (*)</source>
        <translation>Tarvelo matches (*%1);;All files (*)</translation>
    </message>
    <message>
        <source>Otvoriť zápas</source>
        <translation>Open match</translation>
    </message>
    <message>
        <source>Uložiť zápas</source>
        <translation>Save match</translation>
    </message>
    <message>
        <source>zápas %1</source>
        <translation>match %1</translation>
    </message>
</context>
<context>
    <name>TScoreFeedback</name>
    <message>
        <source>+%1</source>
        <translation>+%1</translation>
    </message>
    <message>
        <source>+%1 ×%2</source>
        <translation>+%1 ×%2</translation>
    </message>
</context>
</TS>
