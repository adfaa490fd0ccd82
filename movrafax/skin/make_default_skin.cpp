// make_default_skin: draws the main window's default skin, the fax machine the suite ships, and
// writes its kxskin.ini. Every picture is drawn here from shapes and text, at the plain size and
// at twice that size (name@2x.png) for screens with a device pixel ratio of 2.
//   make_default_skin FOLDER
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// main sets this and makes the folder before the first picture is drawn; Save puts its files there
// without making it.
QString gFolder;
// The text of kxskin.ini grows here in the order in which main calls the drawing functions, and
// reaches the disk in one write at the end.
QString gIni;

constexpr int kFaxWidth = 580;
constexpr int kFaxHeight = 290;
// The three display colours serve twice: the pictures are painted with them, and DisplaySections
// writes the same values into the ini, so a change here keeps both in step.
const QColor kDisplay(196, 214, 160);
const QColor kDisplayOff(176, 192, 144);
const QColor kDisplayFont(24, 40, 24);
const QString kFont = "Liberation Sans";

using Painter = std::function<void(QPainter&)>;

// Draws one picture of `width` x `height` logical pixels at both scales.
void Save(const QString& name, int width, int height, const Painter& paint) {
  // The painter runs once per scale on a fresh image, so it must draw the same thing both times.
  // It runs before Save returns, which is why the callers' lambdas may capture their locals by
  // reference.
  for (int scale : {1, 2}) {
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, the area around rounded shapes would
    // hold rubbish.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Painters keep to logical pixels. A key of 28 x 22 with five frames gives files of 140 x 22
    // and 280 x 44 from the same coordinates.
    p.scale(scale, scale);
    paint(p);
    p.end();
    const QString file = gFolder + "/" + name + (scale == 2 ? "@2x.png" : ".png");
    if (!image.save(file, "PNG")) std::fprintf(stderr, "make_default_skin: cannot write %s\n", qPrintable(file));
  }
}

// Lines end in CR LF and a blank line closes the section. Names and values go in unescaped, so
// they must hold no line breaks.
void Section(const QString& name, const QStringList& lines) {
  gIni += "[" + name + "]\r\n";
  for (const QString& line : lines) gIni += line + "\r\n";
  gIni += "\r\n";
}

// Width and height are those of one frame, not of the file: a key 28 wide is listed with Width=28
// and NumGlyphs=5 while its picture is 140 wide. The file name comes without its extension, as
// Save takes it.
void PictureSection(const QString& section, const QString& file, int left, int top, int width, int height,
                    int glyphs) {
  Section(section, {"FileName=" + file + ".png", QString("Left=%1").arg(left), QString("Top=%1").arg(top),
                    QString("Width=%1").arg(width), QString("Height=%1").arg(height),
                    QString("NumGlyphs=%1").arg(glyphs)});
}

void LabelSection(const QString& section, int left, int top, int width, int height = 14, bool bold = false) {
  QStringList lines = {QString("Left=%1").arg(left), QString("Top=%1").arg(top), QString("Width=%1").arg(width),
                       QString("Height=%1").arg(height)};
  // TSkinLabel starts out not bold, so a plain label needs no Bold line.
  if (bold) lines << "Bold=1";
  Section(section, lines);
}

QFont Font(double size, bool bold = false) {
  QFont font(kFont);
  // A size in pixels rather than points follows the painter's scale, so text doubles in the @2x
  // picture. The fraction is cut off, and Qt refuses a size below 1.
  font.setPixelSize(static_cast<int>(size));
  font.setBold(bold);
  return font;
}

// The pale line just under the lower edge makes the field look sunken; it is shortened by the
// corner radius of 4 at both ends. The pen and brush set here stay behind, so the next shape needs
// its own.
void Inset(QPainter& p, const QRectF& r, const QColor& fill) {
  p.setPen(QPen(QColor(40, 44, 52), 1.5));
  p.setBrush(fill);
  p.drawRoundedRect(r, 4, 4);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  p.setBrush(Qt::NoBrush);
  p.drawLine(r.bottomLeft() + QPointF(4, 1), r.bottomRight() + QPointF(-4, 1));
}

// A key: five frames side by side (normal, disabled, pressed, lit, lit and pressed).
void Key(const QString& section, const QString& caption, int left, int top, int width, int height, QColor base) {
  // The lower-case section name goes both to Save and into the ini, so the two agree where file
  // names are case-sensitive.
  const QString file = section.toLower();
  Save(file, width * 5, height, [&](QPainter& p) {
    for (int frame = 0; frame < 5; ++frame) {
      const bool disabled = frame == 1, pressed = frame == 2 || frame == 4, lit = frame >= 3;
      // A pressed frame sits one pixel lower. For a 28 x 22 key, frame 2 starts at x 57, y 2 and
      // ends at y 21, still inside the picture; an unpressed one ends at y 20, which leaves room
      // for its shadow.
      QRectF r(frame * width + 1, 1 + (pressed ? 1 : 0), width - 2, height - 3);
      QColor face = disabled ? QColor(150, 150, 150) : lit ? base.lighter(150) : base;
      QLinearGradient g(r.topLeft(), r.bottomLeft());
      // Pressing swaps the gradient, dark above and light below, so that the key looks pushed in.
      g.setColorAt(0, pressed ? face.darker(115) : face.lighter(125));
      g.setColorAt(1, pressed ? face.lighter(105) : face.darker(125));
      if (!pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRoundedRect(r.translated(0, 1.5), 4, 4);
      }
      p.setPen(QPen(face.darker(170), 1));
      p.setBrush(g);
      p.drawRoundedRect(r, 4, 4);
      p.setPen(disabled ? QColor(110, 110, 110) : QColor(20, 24, 30));
      p.setFont(Font(height * 0.5, true));
      p.drawText(r, Qt::AlignCenter, caption);
    }
  });
  PictureSection(section, file, left, top, width, height, 5);
}

// A lamp: off and on.
void Lamp(const QString& section, int left, int top, QColor on) {
  const QString file = section.toLower();
  Save(file, 24, 12, [&](QPainter& p) {
    for (int frame = 0; frame < 2; ++frame) {
      // The gradient's centre lies up and left of the lamp's middle (4.5 against 6), which puts
      // the highlight there. Each frame is a cell of 12 pixels, so the lit lamp is centred on x
      // 18.
      QRadialGradient g(QPointF(frame * 12 + 4.5, 4.5), 7);
      const QColor c = frame ? on : on.darker(300);
      g.setColorAt(0, c.lighter(frame ? 160 : 120));
      g.setColorAt(1, c);
      p.setPen(QPen(QColor(30, 30, 30), 1));
      p.setBrush(g);
      p.drawEllipse(QRectF(frame * 12 + 1, 1, 10, 10));
    }
  });
  PictureSection(section, file, left, top, 12, 12, 2);
}

// A display indicator of 16 x 16 drawn in the display's ink.
void Indicator(const QString& section, int left, int top, const std::function<void(QPainter&)>& draw) {
  const QString file = section.toLower();
  Save(file, 16, 16, [&](QPainter& p) {
    // Pen, brush and font are set before `draw`, so an indicator's lambda gives just its shapes or
    // its letter.
    p.setPen(QPen(kDisplayFont, 1.4));
    p.setBrush(Qt::NoBrush);
    p.setFont(Font(11, true));
    draw(p);
  });
  PictureSection(section, file, left, top, 16, 16, 1);
}

void Machine() {
  Save("fax", kFaxWidth, kFaxHeight, [](QPainter& p) {
    // The body.
    QRectF body(2, 12, kFaxWidth - 4, kFaxHeight - 16);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, QColor(226, 229, 234));
    g.setColorAt(0.5, QColor(200, 205, 213));
    g.setColorAt(1, QColor(164, 170, 181));
    p.setPen(QPen(QColor(70, 76, 88), 2));
    p.setBrush(g);
    p.drawRoundedRect(body, 18, 18);
    // The paper slot along the top.
    p.setPen(QPen(QColor(60, 64, 72), 1.5));
    p.setBrush(QColor(48, 52, 60));
    p.drawRoundedRect(QRectF(150, 4, 270, 14), 5, 5);
    // The display and the number strip.
    Inset(p, QRectF(148, 26, 274, 100), kDisplay);
    Inset(p, QRectF(148, 132, 274, 22), kDisplayOff);
    // The message counters' window and the keypad's panel.
    Inset(p, QRectF(16, 146, 124, 64), kDisplay);
    // Inset left its own pen and an empty brush. The pair set here also paints the speed-dial
    // strip below.
    p.setPen(QPen(QColor(150, 156, 168), 1));
    p.setBrush(QColor(188, 194, 204));
    p.drawRoundedRect(QRectF(438, 20, 136, 196), 8, 8);
    // The speed-dial strip.
    p.drawRoundedRect(QRectF(144, 220, 430, 58), 8, 8);
    // The grille.
    p.setPen(QPen(QColor(120, 126, 138), 2));
    for (int i = 0; i < 5; ++i) p.drawLine(QPointF(30 + i * 22, 262), QPointF(30 + i * 22, 278));
    // The maker's plate.
    p.setPen(QColor(60, 66, 80));
    p.setFont(Font(12, true));
    p.drawText(QRectF(16, 120, 124, 20), Qt::AlignLeft | Qt::AlignVCenter, "MovraFax");
  });
  Section("Fax", {"FileName=fax.png", "FontName=" + kFont, "FontSize=8", "Scale=5"});
}

void Handset() {
  // On hook and lifted, side by side.
  Save("handset", 160, 270, [](QPainter& p) {
    for (int frame = 0; frame < 2; ++frame) {
      p.save();
      // The lifted handset moves into the second cell and up by 8: the path's heights 24 to 250
      // become 16 to 242, inside the 270 of the frame.
      p.translate(frame * 80, frame ? -8 : 0);
      QPainterPath path;
      path.moveTo(40, 24);
      path.cubicTo(10, 24, 8, 60, 26, 72);
      path.lineTo(30, 200);
      path.cubicTo(8, 212, 12, 250, 40, 250);
      path.cubicTo(70, 250, 72, 214, 52, 200);
      path.lineTo(54, 72);
      path.cubicTo(72, 60, 70, 24, 40, 24);
      QLinearGradient g(QPointF(10, 0), QPointF(72, 0));
      g.setColorAt(0, QColor(58, 62, 72));
      g.setColorAt(0.5, QColor(104, 110, 124));
      g.setColorAt(1, QColor(48, 52, 60));
      p.setPen(QPen(QColor(24, 26, 30), 2));
      p.setBrush(g);
      p.drawPath(path);
      p.restore();
    }
  });
  PictureSection("HandSet", "handset", 0, 12, 80, 270, 2);
}

void Paper() {
  Save("paper", 300, 110, [](QPainter& p) {
    p.setPen(QPen(QColor(180, 176, 160), 1));
    p.setBrush(QColor(252, 250, 240));
    p.drawRect(QRectF(0.5, 0, 299, 109));
    p.setPen(QPen(QColor(214, 210, 196), 1));
    for (int y = 22; y < 110; y += 16) p.drawLine(QPointF(10, y), QPointF(290, y));
  });
  Section("ErPaper", {"FileName=paper.png", "Left=140", "Top=0"});
}

void Indicators() {
  // These tops are tied to the labels in DisplaySections, which start two pixels right of their
  // indicator and one lower: Img_Speed covers x 154 to 170, and Label_Speed stands at 172, 83.
  // Moving a row or an indicator means moving its label too.
  const int row1 = 82, row2 = 104;
  Indicator("Img_Speed", 154, row1, [](QPainter& p) {
    p.drawLine(QPointF(2, 8), QPointF(12, 8));
    p.drawLine(QPointF(9, 4), QPointF(13, 8));
    p.drawLine(QPointF(9, 12), QPointF(13, 8));
  });
  Indicator("Img_Pages", 240, row1, [](QPainter& p) {
    p.drawRect(QRectF(4, 2, 8, 12));
    p.drawLine(QPointF(6, 6), QPointF(10, 6));
    p.drawLine(QPointF(6, 9), QPointF(10, 9));
  });
  Indicator("Img_Lines", 296, row1, [](QPainter& p) {
    for (int y : {4, 8, 12}) p.drawLine(QPointF(2, y), QPointF(14, y));
  });
  Indicator("Img_Timer", 352, row1, [](QPainter& p) {
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9));
  });
  Indicator("Img_ECM", 154, row2, [](QPainter& p) { p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "E"); });
  Indicator("Img_Fine", 250, row2, [](QPainter& p) { p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "F"); });
  Indicator("Img_Poll", 268, row2, [](QPainter& p) { p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "P"); });
  Indicator("Img_Ring", 286, row2, [](QPainter& p) {
    QPainterPath bell;
    bell.moveTo(3, 12);
    bell.cubicTo(5, 10, 4, 3, 8, 3);
    bell.cubicTo(12, 3, 11, 10, 13, 12);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QRectF(7, 12, 2, 2));
  });
}

void Keys() {
  const QColor grey(214, 218, 226), green(110, 190, 120), red(220, 110, 100), blue(150, 176, 220);
  const char* digits[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"*", "0", "#"}};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      const QString caption = digits[row][col];
      // The section name also becomes the file name, so the star and the pound sign are spelled
      // out: \"*\" gives Btn_Star and btn_star.png.
      const QString section = caption == "*" ? "Btn_Star" : caption == "#" ? "Btn_Pound" : "Btn_" + caption;
      // Steps of 32 and 26 leave gaps of 4 pixels between keys. The last one, \"#\", ends at x 538
      // and y 128, clear of the letter column at 544 and of Start at 136.
      Key(section, caption, 446 + col * 32, 28 + row * 26, 28, 22, grey);
    }
  const char* letters[] = {"A", "B", "C", "D"};
  for (int row = 0; row < 4; ++row)
    Key(QString("Btn_") + letters[row], letters[row], 544, 28 + row * 26, 24, 22, blue);
  Key("Btn_Start", "Start", 446, 136, 60, 24, green);
  Key("Btn_Stop", "Stop", 510, 136, 60, 24, red);
  Key("Btn_Dial", "TEL", 446, 166, 38, 20, grey);
  Key("Btn_Del", "DEL", 488, 166, 38, 20, grey);
  Key("Btn_Clear", "CLR", 530, 166, 38, 20, grey);
  Key("Btn_Comma", ",", 446, 190, 28, 20, grey);
  Key("Btn_W", "W", 476, 190, 28, 20, grey);
  Key("Btn_Sep", "-", 506, 190, 28, 20, grey);
  Key("Btn_Tone", "T", 536, 190, 32, 20, grey);
  Key("Btn_Auto", "AUTO", 16, 100, 48, 20, grey);
  for (int i = 0; i < 8; ++i) {
    // Two rows of four. For i = 5 the key stands at 256, 252 and its label at 282; the label ends
    // at 356, just before the next key at 360.
    const int left = 152 + (i % 4) * 104, top = 228 + (i / 4) * 24;
    Key(QString("Btn_SD%1").arg(i + 1), QString::number(i + 1), left, top, 22, 20, grey);
    LabelSection(QString("Ed_SD%1").arg(i + 1), left + 26, top + 2, 74, 16);
  }
}

void Lamps() {
  const QColor green(60, 220, 80), amber(240, 180, 40);
  // Each of these four lamps shares a row with a label from the list below, 18 pixels to its right
  // and 2 higher; the rows are 18 apart.
  Lamp("Led_Intro", 18, 30, green);
  Lamp("Led_Fax", 18, 48, green);
  Lamp("Led_RecVoice", 18, 66, green);
  Lamp("Led_CID", 18, 84, green);
  // Centred on the AUTO key: the key spans y 100 to 120, the lamp 104 to 116.
  Lamp("Led_Auto", 70, 104, amber);
  Lamp("Led_Fine", 100, 104, amber);
  LabelSection("Label_Intro", 36, 28, 100);
  LabelSection("Label_Fax", 36, 46, 100);
  LabelSection("Label_RecVoice", 36, 64, 100);
  LabelSection("Label_CID", 36, 82, 100);
}

// A volume bar: one segment (off and lit) that the loader repeats along the bar.
void Bar(const QString& section, int left, int top, QColor lit) {
  const QString file = section.toLower();
  Save(file, 16, 10, [&](QPainter& p) {
    for (int frame = 0; frame < 2; ++frame) {
      p.setPen(QPen(QColor(40, 44, 52), 1));
      p.setBrush(frame ? lit : QColor(90, 96, 108));
      p.drawRoundedRect(QRectF(frame * 8 + 1, 1, 6, 8), 1.5, 1.5);
    }
  });
  // Width and Height describe one segment. A step of 9 leaves a gap of one pixel, and eight
  // segments from x 40 end at 40 + 7 * 9 + 8 = 111, just short of the \"+\" key at 114; a larger
  // Step or Quantity would run into it.
  Section(section, {"FileName=" + file + ".png", QString("Left=%1").arg(left), QString("Top=%1").arg(top), "Width=8",
                    "Height=10", "NumGlyphs=2", "Step=9", "StepY=0", "Quantity=8"});
}

void VolumeBars() {
  const QColor grey(214, 218, 226);
  Key("Btn_VolLP", "-", 16, 216, 20, 16, grey);
  Bar("LedVolP", 40, 219, QColor(90, 220, 90));
  Key("Btn_VolRP", "+", 114, 216, 20, 16, grey);
  Key("Btn_VolLM", "-", 16, 238, 20, 16, grey);
  Bar("LedVolM", 40, 241, QColor(240, 180, 40));
  Key("Btn_VolRM", "+", 114, 238, 20, 16, grey);
}

void Card() {
  // Selected and none, in the light and the dark display schemes.
  Save("card", 64, 16, [](QPainter& p) {
    for (int frame = 0; frame < 4; ++frame) {
      QRectF r(frame * 16 + 1.5, 3.5, 13, 9);
      // The frame number holds two choices: below 2 means the light scheme's outline, and an even
      // number means filled. Frame 3 is thus the hollow card of the dark scheme.
      p.setPen(QPen(frame < 2 ? QColor(30, 40, 30) : QColor(220, 230, 210), 1));
      p.setBrush(frame % 2 ? Qt::NoBrush : QBrush(QColor(230, 190, 60)));
      p.drawRoundedRect(r, 2, 2);
      p.drawLine(QPointF(r.left(), r.top() + 3), QPointF(r.right(), r.top() + 3));
    }
  });
  PictureSection("Card", "card", 424, 135, 16, 16, 4);
}

void DisplaySections() {
  Section("Bg_Color", {"Color_R=79", "Color_G=116", "Color_B=176"});
  Section("DisplayColor",
          {QString("Color_R=%1").arg(kDisplay.red()), QString("Color_G=%1").arg(kDisplay.green()),
           QString("Color_B=%1").arg(kDisplay.blue()), QString("Color_R_Off=%1").arg(kDisplayOff.red()),
           QString("Color_G_Off=%1").arg(kDisplayOff.green()), QString("Color_B_Off=%1").arg(kDisplayOff.blue())});
  Section("Ed_DFontColor", {QString("Color_R=%1").arg(kDisplayFont.red()),
                            QString("Color_G=%1").arg(kDisplayFont.green()),
                            QString("Color_B=%1").arg(kDisplayFont.blue())});
  // The field has to stay inside the number strip that Machine paints from 148, 132 to 422, 154;
  // it covers 154, 135 to 416, 151.
  Section("Edit_Phone", {"Left=154", "Top=135", "Width=262", "Height=16", "Bold=1", "FontSize=10"});
  LabelSection("Label_Line1", 154, 30, 262, 16, true);
  LabelSection("Label_Line2", 154, 46, 262, 16);
  LabelSection("Label_Line3", 154, 62, 262, 16);
  LabelSection("Label_Speed", 172, 83, 64);
  LabelSection("Label_Pages", 258, 83, 36);
  LabelSection("Label_Lines", 314, 83, 36);
  LabelSection("Label_Online", 370, 83, 48);
  LabelSection("Label_ECMBlocks", 172, 105, 76);
  LabelSection("Label_AllMes", 22, 150, 114);
  LabelSection("Label_NewMes", 22, 168, 114, 14, true);
  LabelSection("Label_CurMes", 22, 186, 114);
  // Placed in the rest of the second indicator row: Img_Ring ends at x 302, and the panel runs
  // from 306 to 416. Without these values TSkin's default place would apply.
  Section("OscPanel", {"Left=306", "Top=104", "Width=110", "Height=18"});
  Section("FaxPaper", {"Left=8"});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_default_skin FOLDER\n");
    return 2;
  }
  // Qt picks its platform plugin while the application object is constructed, so this must come
  // first; it lets the tool run without a screen. The object itself is needed before text can be
  // drawn.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  gFolder = QString::fromLocal8Bit(argv[1]);
  // mkpath also succeeds on an existing folder, so a second run overwrites the earlier skin.
  if (!QDir().mkpath(gFolder)) {
    std::fprintf(stderr, "make_default_skin: cannot make %s\n", argv[1]);
    return 1;
  }
  // This assignment replaces the whole text, so it must stay ahead of the calls that append
  // sections.
  gIni = "; The default skin of the main window, drawn by make_default_skin.\r\n\r\n";
  DisplaySections();
  Machine();
  Handset();
  Paper();
  Indicators();
  Keys();
  Lamps();
  VolumeBars();
  Card();
  QFile file(gFolder + "/kxskin.ini");
  // The file is opened without the Text flag, which keeps the CR LF pairs as they are. The text
  // goes out as Latin-1, so section values must fit that set; a short write counts as a failure.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(gIni.toLatin1()) != gIni.toLatin1().size()) {
    std::fprintf(stderr, "make_default_skin: cannot write kxskin.ini\n");
    return 1;
  }
  return 0;
}
