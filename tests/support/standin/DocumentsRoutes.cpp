// A job's documents and folders ("/jobs/<id>/documents", "/job-documents/...",
// "/job-document-folders/...") and the PSI board ("/jobs/<id>/psi-signatures"). The demo data gives
// job 1 a small nested folder tree with files at every level (a few with real PDF, PNG, CSV, Word
// and Excel bytes) and three PSI signatures.

#include "OfficeDemoDocuments.h"
#include "StandinServer.h"
#include "DemoBytes.h"
#include "text/Text.h"
#include "time/DateTime.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vek::test {

namespace {

// Every route reaches its data through this one entry of the server's shared data. Folders, files,
// contents and psi all live under "documents", and seedDocuments fills them.
Json &state(StandinServer &server)
{
    return server.data()["documents"];
}

// The relative path is passed in already joined ("Tegninger/Elektro"), not built from the parent.
// A root folder gets a null parent. The creator name is the same for every demo folder.
Json folder(std::int64_t id, std::int64_t jobId, Json parent, const char *name, const char *path, const char *at)
{
    return Json{{"id", id},     {"job_id", jobId},        {"parent_folder_id", std::move(parent)},
                {"name", name}, {"relative_path", path},  {"created_at", at},
                {"created_by_name", "Ola Nordmann"}};
}

// size is whatever the caller passes. For the seeded ids 1 to 7 it is not taken from the stored
// bytes, so it can differ from what a download returns.
Json file(std::int64_t id, std::int64_t jobId, Json folderId, const char *name, const char *type, const char *ext,
          std::int64_t size, const char *at)
{
    return Json{{"id", id},          {"job_id", jobId},   {"folder_id", std::move(folderId)},
                {"filename", name},  {"content_type", type}, {"file_extension", ext},
                {"size_bytes", size}, {"created_at", at},  {"uploaded_by_name", "Ola Nordmann"}};
}

// Placeholder bytes for files without real content. For example, "Sjekkliste.csv" gives "Innhold i
// Sjekkliste.csv".
QByteArray demoContent(const Json &doc)
{
    const std::string name = doc.value("filename", std::string());
    return QByteArray("Innhold i ") + QByteArray::fromStdString(name);
}

// A one-page PDF that shows its title.
QByteArray demoPdf(const QByteArray &title)
{
    // The title is drawn at 24 points.
    return titlePagePdf(title, 24);
}

// Text for a PDF string in WinAnsi (Latin-1 for the letters used here), with ( ) \ escaped.
QByteArray pdfText(const QString &text)
{
    // toLatin1 turns characters outside Latin-1 into '?', so only the Norwegian letters used in
    // this file survive unchanged under WinAnsiEncoding.
    QByteArray out;
    for (const char c : text.toLatin1()) {
        // These three characters would end the PDF string or start an escape, so each gets a
        // backslash. "(B)" becomes "\(B\)".
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// A three-page A4 safety data sheet drawn with PDF operators: headings, text, a table and a
// diagram, and two links on the first page (a full https address and a bare "www." one).
QByteArray demoManualPdf()
{
    // Coordinates are PDF points from the bottom-left of the page. size is the font size, and bold
    // picks F2 instead of F1.
    struct Line
    {
        double x, y, size;
        bool bold;
        QString text;
    };
    // Each line gets its own BT/ET block with an absolute Td position, so lines can be added in
    // any order without moving the others.
    const auto textOps = [](const QList<Line> &lines) {
        QByteArray ops;
        for (const Line &l : lines)
            ops += "BT /" + QByteArray(l.bold ? "F2 " : "F1 ") + QByteArray::number(l.size) + " Tf "
                 + QByteArray::number(l.x) + ' ' + QByteArray::number(l.y) + " Td (" + pdfText(l.text) + ") Tj ET\n";
        return ops;
    };
    // A dark band over the top 60 points (y 782 to 842, the page height) with the title in white.
    // The fill is reset to black so later text is not white.
    const QByteArray header = "0.08 0.32 0.42 rg 0 782 595 60 re f\n"
                              "1 1 1 rg BT /F2 22 Tf 50 805 Td (VEK Rezed - Sikkerhetsdatablad) Tj ET\n0 0 0 rg\n";
    // The page total is fixed at 3 and must follow the number of page objects below.
    const auto footer = [](int page) {
        return "0.4 0.4 0.4 rg BT /F1 9 Tf 50 30 Td (Side " + QByteArray::number(page) + " av 3) Tj ET 0 0 0 rg\n";
    };

    QByteArray page1 = header;
    page1 += textOps({
        {50, 740, 16, true, QStringLiteral("1. Identifikasjon")},
        {50, 716, 11, false, QStringLiteral("Produkt: Kabelsmøremiddel KS-200")},
        {50, 700, 11, false, QStringLiteral("Bruk: Smøring ved trekking av kabel i rør")},
        {50, 684, 11, false, QStringLiteral("Leverandør: Nordisk Kabelteknikk AS")},
        {50, 650, 16, true, QStringLiteral("2. Fareidentifikasjon")},
        {50, 626, 11, false, QStringLiteral("Kan gi hudirritasjon ved langvarig kontakt.")},
        {50, 610, 11, false, QStringLiteral("Bruk vernehansker og vernebriller.")},
        {50, 576, 16, true, QStringLiteral("Mer informasjon")},
    });
    // Link text in blue, underlined by hand. The underlines at y 549 and 531 sit just under the
    // baselines 552 and 534, and their lengths (196 and 106 points) roughly match the text widths.
    // The link rectangles in objects 11 and 12 cover the same two lines.
    page1 += "0 0.3 0.8 rg\n" + textOps({
        {50, 552, 11, false, QStringLiteral("https://rezed.no/hms/sikkerhetsdatablad")},
        {50, 534, 11, false, QStringLiteral("www.rezed.no/kontakt")},
    }) + "0 0.3 0.8 RG 0.8 w 50 549 m 246 549 l S 50 531 m 156 531 l S 0 0 0 RG 0 0 0 rg\n";
    // A warning box.
    page1 += "1 0.93 0.75 rg 50 400 495 90 re f 0.85 0.55 0 RG 2 w 50 400 495 90 re S 0 0 0 RG 1 w 0 0 0 rg\n";
    // This text lies inside the warning box drawn just above, which spans y 400 to 490.
    page1 += textOps({
        {66, 462, 13, true, QStringLiteral("Viktig")},
        {66, 440, 11, false, QStringLiteral("Oppbevares utilgjengelig for barn. Unngå utslipp til avløp.")},
        {66, 422, 11, false, QStringLiteral("Ved søl: tørk opp med absorberende materiale.")},
    });
    page1 += footer(1);

    QByteArray page2 = header;
    page2 += textOps({{50, 740, 16, true, QStringLiteral("3. Sammensetning")}});
    const QList<QStringList> rows{
        {QStringLiteral("Stoff"), QStringLiteral("CAS-nr."), QStringLiteral("Andel")},
        {QStringLiteral("Mineralolje"), QStringLiteral("64742-65-0"), QStringLiteral("40-60 %")},
        {QStringLiteral("Vann"), QStringLiteral("7732-18-5"), QStringLiteral("30-50 %")},
        {QStringLiteral("Emulgator"), QStringLiteral("9016-45-9"), QStringLiteral("1-5 %")},
    };
    // Rows are 26 points apart from y 700 down. Each box runs from 8 below the baseline, so row 0
    // covers 692 to 718 and row 3 covers 614 to 640.
    for (int r = 0; r < rows.size(); ++r) {
        const double y = 700 - r * 26;
        // Only the header row gets a background fill, and it is drawn before the outline so the
        // border stays visible.
        if (r == 0)
            page2 += "0.85 0.92 0.95 rg 50 " + QByteArray::number(y - 8) + " 495 26 re f 0 0 0 rg\n";
        page2 += "0.6 0.6 0.6 RG 50 " + QByteArray::number(y - 8) + " 495 26 re S 0 0 0 RG\n";
        // Columns start at x 58, 223 and 388, and the header row (r == 0) is bold.
        for (int c = 0; c < 3; ++c)
            page2 += textOps({{58.0 + c * 165, y, 11, r == 0, rows.at(r).at(c)}});
    }
    // Section 4 starts at 540, well below the table's bottom edge at 614.
    page2 += textOps({
        {50, 540, 16, true, QStringLiteral("4. Førstehjelp")},
        {50, 516, 11, false, QStringLiteral("Hud: vask med såpe og vann.")},
        {50, 500, 11, false, QStringLiteral("Øyne: skyll med rikelig vann i minst 15 minutter.")},
        {50, 484, 11, false, QStringLiteral("Svelging: skyll munnen, kontakt lege ved ubehag.")},
    });
    page2 += footer(2);

    QByteArray page3 = header;
    page3 += textOps({{50, 740, 16, true, QStringLiteral("5. Lagring og verneutstyr")}});
    // Three round symbols with their labels.
    const auto circle = [](double cx, double cy, double r) {
        // Each quarter of the circle is one cubic Bézier curve. Its control points lie 0.5523
        // times the radius from the ends, the usual constant for approximating a circular arc.
        const double k = r * 0.5523;
        // Two decimals keep the path text short and the same width for every number.
        const auto n = [](double v) { return QByteArray::number(v, 'f', 2); };
        return n(cx + r) + ' ' + n(cy) + " m " + n(cx + r) + ' ' + n(cy + k) + ' ' + n(cx + k) + ' ' + n(cy + r) + ' '
             + n(cx) + ' ' + n(cy + r) + " c " + n(cx - k) + ' ' + n(cy + r) + ' ' + n(cx - r) + ' ' + n(cy + k) + ' '
             + n(cx - r) + ' ' + n(cy) + " c " + n(cx - r) + ' ' + n(cy - k) + ' ' + n(cx - k) + ' ' + n(cy - r) + ' '
             + n(cx) + ' ' + n(cy - r) + " c " + n(cx + k) + ' ' + n(cy - r) + ' ' + n(cx + r) + ' ' + n(cy - k) + ' '
             + n(cx + r) + ' ' + n(cy) + " c f\n";
    };
    // Three circles of radius 50 at y 640, centred 167 points apart (130, 297, 464) and filled
    // blue, green and red.
    page3 += "0.1 0.4 0.8 rg " + circle(130, 640, 50) + "0.1 0.6 0.3 rg " + circle(297, 640, 50) + "0.85 0.2 0.15 rg "
           + circle(464, 640, 50) + "0 0 0 rg\n";
    // The labels sit at y 570, below the circles' lowest point at 590.
    page3 += textOps({
        {98, 570, 11, false, QStringLiteral("Vernehansker")},
        {262, 570, 11, false, QStringLiteral("Vernebriller")},
        {440, 570, 11, false, QStringLiteral("Ikke røyk")},
        {50, 520, 11, false, QStringLiteral("Lagres tørt og frostfritt mellom 5 og 30 grader.")},
        {50, 504, 11, false, QStringLiteral("Holdes adskilt fra sterke oksidasjonsmidler.")},
    });
    page3 += footer(3);

    // /Length must equal the byte count of the operators. pdfOfObjects does not check it, so it is
    // computed here from the same bytes.
    const auto stream = [](const QByteArray &ops) {
        return "<< /Length " + QByteArray::number(ops.size()) + " >>\nstream\n" + ops + "\nendstream";
    };
    // F1 and F2 refer to objects 8 and 9 in the list below.
    const QByteArray resources = "/Resources << /Font << /F1 8 0 R /F2 9 0 R >> >>";
    // pdfOfObjects numbers objects by position, so this order fixes every "n 0 R" reference. 1 is
    // the catalog, 2 the page tree, 3–5 the pages, 6 and 7 the first two contents, 8 and 9 the
    // fonts, 10 the third contents, and 11 and 12 the links. Inserting or moving an entry breaks
    // those references.
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R " + resources
            + " /Annots [11 0 R 12 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 7 0 R " + resources + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 10 0 R " + resources + " >>",
        stream(page1),
        stream(page2),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        stream(page3),
        "<< /Type /Annot /Subtype /Link /Rect [48 546 248 564] /Border [0 0 0] "
        "/A << /S /URI /URI (https://rezed.no/hms/sikkerhetsdatablad) >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [48 528 158 546] /Border [0 0 0] "
        "/A << /S /URI /URI (www.rezed.no/kontakt) >> >>",
    };
    // The cross-reference offsets come from pdfOfObjects, so the stream text above can grow
    // freely.
    return pdfOfObjects(objects);
}

// A 640x420 picture of a switchboard room: walls, floor, a cabinet with breakers and a lamp.
QByteArray demoPhoto()
{
    // The painting order matters: wall, floor, cabinet, sign, then a translucent light over the
    // wall, and the lamp last so it stays solid.
    QImage image(640, 420, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The wall fills y 0 to 300 and the floor the remaining 120 rows down to 420.
    QLinearGradient wall(0, 0, 0, 300);
    wall.setColorAt(0, QColor(0xD9, 0xDE, 0xE3));
    wall.setColorAt(1, QColor(0xB4, 0xBC, 0xC4));
    p.fillRect(0, 0, 640, 300, wall);
    QLinearGradient floor(0, 300, 0, 420);
    floor.setColorAt(0, QColor(0x6B, 0x6F, 0x73));
    floor.setColorAt(1, QColor(0x3E, 0x41, 0x44));
    p.fillRect(0, 300, 640, 120, floor);
    // Cabinet with two rows of breakers.
    p.setPen(QPen(QColor(0x55, 0x5B, 0x60), 3));
    p.setBrush(QColor(0xEC, 0xEE, 0xF0));
    // The cabinet spans y 60 to 310, so it overlaps the wall-floor edge at 300 and looks as if it
    // stands on the floor.
    p.drawRoundedRect(QRectF(180, 60, 280, 250), 8, 8);
    p.setPen(Qt::NoPen);
    // Two dark strips at y 95 and 185. Each holds nine breakers 25 pixels apart from x 212, and
    // the last ends at 428, inside the strip's right edge at 435.
    for (int row = 0; row < 2; ++row) {
        p.setBrush(QColor(0x2F, 0x34, 0x38));
        p.drawRect(QRectF(205, 95 + row * 90, 230, 56));
        for (int i = 0; i < 9; ++i) {
            // i % 4 == 0 makes breakers 0, 4 and 8 red and the rest white.
            p.setBrush(i % 4 == 0 ? QColor(0xE5, 0x39, 0x35) : QColor(0xF5, 0xF5, 0xF5));
            p.drawRect(QRectF(212 + i * 25, 101 + row * 90, 16, 44));
        }
    }
    // Warning sign.
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.setPen(QPen(Qt::black, 3));
    // A triangle with its apex at (540, 90) and its base at y 175.
    p.drawPolygon(QPolygonF({QPointF(540, 90), QPointF(590, 175), QPointF(490, 175)}));
    // The thick round-capped stroke and the dot below it form an exclamation mark inside the
    // triangle.
    p.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(540, 118), QPointF(540, 150));
    p.drawPoint(QPointF(540, 163));
    // Ceiling lamp and its light.
    p.setPen(Qt::NoPen);
    // Centred at the top middle with radius 260. It fades from alpha 150 to fully clear, and it is
    // painted only over the wall rectangle, so the floor keeps its colours.
    QRadialGradient light(320, 0, 260);
    light.setColorAt(0, QColor(255, 250, 220, 150));
    light.setColorAt(1, QColor(255, 250, 220, 0));
    p.setBrush(light);
    p.drawRect(0, 0, 640, 300);
    p.setBrush(QColor(0xFA, 0xFA, 0xF0));
    p.drawRect(QRectF(260, 0, 120, 12));
    // The painter is ended before the image is encoded, so every stroke is in the pixels pngOf
    // reads.
    p.end();
    return pngOf(image);
}

// The statements a signer confirms on the PSI board, as the program sends them.
Json psiStatements()
{
    // Seven statements. The seed below attaches the same array to every demo signature.
    return Json::array({
        "Jeg har gjort meg kjent med VEK tavle og prosjektets rutiner.",
        "Jeg følger krav til ryddighet, avfallshåndtering og orden.",
        "Jeg vet hvor førstehjelpsutstyr, brannutstyr og beredskapsplan finnes.",
        "Jeg har nødvendig opplæring og sertifikater, og melder fra om mangler.",
        "Jeg bruker påbudt verneutstyr og varsler eller retter farlige forhold.",
        "Jeg rapporterer skader, sykdom og uønskede hendelser straks.",
        "Jeg er kjent med forbud mot rusmidler og følger sikkerhetsbestemmelsene.",
    });
}

// A handwritten-looking PSI signature in pad coordinates: a looping stroke and an underline, varied
// per signer so that the thumbnails do not look alike. Whole numbers keep the demo lists short.
Json psiDemoPoints(double stretch, double lift, double phase)
{
    // Twelve points along the loop, t = 0, 1/11, …, 1. x runs from 16 to about 16 + 220·stretch
    // with a cosine wobble of 9. y rises from 64 − lift by up to 26 with a sine swing that shrinks
    // to 60 % by the end. With stretch 1, lift 0 and phase 0.3, the first point is (16 + 9·cos
    // 0.3, 64 − 26·sin 0.3) = (24.6, 56.3), which becomes (25, 56).
    Json points = Json::array();
    for (int i = 0; i <= 11; ++i) {
        const double t = i / 11.0;
        const double x = 16 + t * 220 * stretch + 9 * std::cos(t * 14 + phase);
        const double y = 64 - lift - 26 * std::sin(t * 14 + phase) * (1 - 0.4 * t) - 12 * t;
        points.push_back(Json{{"x", std::lround(x)}, {"y", std::lround(y)}});
    }
    // A null entry ends the first stroke, so the underline that follows is drawn as a separate
    // line.
    points.push_back(nullptr);
    // The underline slopes slightly upward. With stretch 1 and lift 0 it runs from (36, 108) to
    // (232, 100).
    points.push_back(Json{{"x", std::lround(36 * stretch)}, {"y", std::lround(108 - lift)}});
    points.push_back(Json{{"x", std::lround(232 * stretch)}, {"y", std::lround(100 - lift)}});
    return points;
}

// Only the first install seeds. If "documents" already exists, the stored data is left as it is.
void seedDocuments(StandinServer &server)
{
    if (server.data().contains("documents"))
        return;
    // Counters start above the demo ids.
    for (int i = 0; i < 12; ++i) {
        server.nextId("document_folders");
        server.nextId("job_documents");
    }
    // A tree three levels deep under Tegninger (Tegninger > Elektro > Revisjon B) and a second
    // root folder, Bilder, all for job 1.
    Json folders = Json::array({
        folder(1, 1, nullptr, "Tegninger", "Tegninger", "2024-03-01T08:00:00Z"),
        folder(2, 1, 1, "Elektro", "Tegninger/Elektro", "2024-03-01T08:05:00Z"),
        folder(3, 1, 2, "Revisjon B", "Tegninger/Elektro/Revisjon B", "2024-03-02T09:00:00"),
        folder(4, 1, nullptr, "Bilder", "Bilder", "2024-03-03T10:00:00Z"),
    });
    // Files at the root and in each folder, with file_extension given with a dot, without a dot
    // and empty (id 3). File 7 belongs to job 2, so job 1's listings never show it.
    Json files = Json::array({
        file(1, 1, nullptr, "Risikovurdering.pdf", "application/pdf", ".pdf", 20480, "2024-03-01T08:10:00Z"),
        file(2, 1, nullptr, "Arbeidsordre.docx",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx", 15360,
             "2024-03-01T08:11:00Z"),
        file(3, 1, 1, "Plantegning.PDF", "application/octet-stream", "", 40960, "2024-03-01T08:12:00Z"),
        file(4, 1, 2, "Koblingsskjema.png", "image/png", "png", 8192, "2024-03-01T09:00:00Z"),
        file(5, 1, 3, "Endringer rev B.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
             ".xlsx", 4096, "2024-03-02T09:30:00"),
        file(6, 1, 4, "Tavlerom.heic", "image/heic", "heic", 102400, "2024-03-03T10:15:00Z"),
        file(7, 2, nullptr, "Sjekkliste.csv", "text/csv", "csv", 512, "2024-04-01T12:00:00Z"),
    });
    // Contents are keyed by the decimal id as a string and hold base64. Every file gets
    // placeholder bytes first, and ids 1 and 2 are overwritten just after.
    Json contents = Json::object();
    for (const Json &doc : files)
        contents[std::to_string(doc["id"].get<std::int64_t>())] = demoContent(doc).toBase64().toStdString();
    // The two documents of job 1's root, the first a person opens, are real files of their kind.
    contents["1"] = demoPdf("Risikovurdering - Nytt trafo-anlegg").toBase64().toStdString();
    // demoDocx comes from OfficeDemoDocuments.h.
    contents["2"] = demoDocx().toBase64().toStdString();
    // Documents with real bytes of their kind, so that opening and downloading them by hand gives
    // files other programs can read.
    const auto addReal = [&](std::int64_t id, Json folderId, const char *name, const char *type, const char *ext,
                             const QByteArray &bytes, const char *at) {
        // Here size_bytes is the real byte count, so a download of ids 8 to 12 returns exactly
        // that many bytes. The record and its contents are added together.
        files.push_back(file(id, 1, std::move(folderId), name, type, ext, bytes.size(), at));
        contents[std::to_string(id)] = bytes.toBase64().toStdString();
    };
    // Ids 8 to 12 continue after the seven files above. Folder 1 is Tegninger and folder 4 is
    // Bilder.
    addReal(8, 1, "Sikkerhetsdatablad.pdf", "application/pdf", ".pdf", demoManualPdf(),
            "2024-03-05T07:40:00Z");
    addReal(9, 4, "Befaring tavlerom.png", "image/png", ".png", demoPhoto(), "2024-03-05T08:05:00Z");
    addReal(10, 1, "Materialliste.csv", "text/csv", ".csv",
            QByteArray("Vare;Antall;Enhet\r\nKabel PFSP 3x2,5;120;m\r\nKoblingsboks IP65;8;stk\r\n"
                       "Jordfeilbryter 40A;2;stk\r\n"),
            "2024-03-05T09:15:00Z");
    addReal(11, 1, "Arbeidsbeskrivelse tavlerom.docx",
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document", ".docx", demoDocx(),
            "2024-03-05T10:20:00Z");
    addReal(12, 1, "Materialer og timer.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
            ".xlsx", demoXlsx(), "2024-03-06T14:45:00Z");

    // The server lists a job's signatures newest first.
    const Json items = psiStatements();
    // Ids 3, 2, 1 in newest-first order. signer_name is the person who signed, and signed_by_name
    // is the logged-in user who recorded it, which differ for id 1.
    Json psi = Json::array({
        Json{{"id", 3}, {"job_id", 1}, {"signer_name", "Per Arbeider"}, {"signed_by_name", "Per Arbeider"},
             {"signed_at", "2024-03-06T07:05:00"}, {"checklist_items", items},
             {"signature_points", psiDemoPoints(1.0, 0.0, 0.3)}},
        Json{{"id", 2}, {"job_id", 1}, {"signer_name", "Kari Prosjekt"}, {"signed_by_name", "Kari Prosjekt"},
             {"signed_at", "2024-03-05T06:58:00"}, {"checklist_items", items},
             {"signature_points", psiDemoPoints(0.8, 8.0, 1.4)}},
        Json{{"id", 1}, {"job_id", 1}, {"signer_name", "Jonas Berg"}, {"signed_by_name", "Ola Nordmann"},
             {"signed_at", "2024-03-04T07:45:00Z"}, {"checklist_items", items},
             {"signature_points", psiDemoPoints(1.1, -6.0, 2.2)}},
    });
    // One call for each of the three seeded signatures.
    for (int i = 0; i < 3; ++i)
        server.nextId("psi_signatures");

    // All four lists are installed in one assignment, after everything else is built.
    state(server) = Json{{"folders", std::move(folders)}, {"files", std::move(files)},
                         {"contents", std::move(contents)}, {"psi", std::move(psi)}};
}

// A linear scan returning a pointer into the list itself, so callers edit the stored entry in
// place. An entry without an id counts as id 0.
Json *findIn(Json &list, std::int64_t id)
{
    for (Json &entry : list) {
        if (entry.value("id", std::int64_t(0)) == id)
            return &entry;
    }
    return nullptr;
}

std::string nowText()
{
    // The current UTC time as ISO text, used for every created_at and signed_at set by a request.
    return json::toStd(DateTime::nowUtc().toIso());
}

std::string userName(const Json &user)
{
    // A user without full_name yields an empty name in the stored records.
    return user.value("full_name", std::string());
}

// An optional folder id from a body key: absent or null is the root; otherwise an integer naming a
// folder of the job. Sets ok to false for anything else.
Json folderRef(StandinServer &server, const Json &body, const char *key, std::int64_t jobId, bool &ok)
{
    ok = true;
    // Absent and explicit null both mean the job's top level.
    if (!body.contains(key) || body[key].is_null())
        return nullptr;
    // Only JSON integers are accepted. A string such as "3" or a fractional number fails.
    if (!body[key].is_number_integer()) {
        ok = false;
        return nullptr;
    }
    const Json *target = findIn(state(server)["folders"], body[key].get<std::int64_t>());
    // The folder must exist and belong to the same job. Folder 3 is accepted for job 1 but
    // rejected for job 2.
    if (!target || target->value("job_id", std::int64_t(0)) != jobId) {
        ok = false;
        return nullptr;
    }
    // Returns the body's integer itself, ready to store as a folder_id or parent_folder_id.
    return body[key];
}

std::string childPath(StandinServer &server, const Json &parent, const std::string &name)
{
    // A root folder's path is just its name.
    if (parent.is_null())
        return name;
    const Json *folder = findIn(state(server)["folders"], parent.get<std::int64_t>());
    // An unknown parent id also falls back to the bare name.
    return folder ? folder->value("relative_path", std::string()) + "/" + name : name;
}

// Rewrites the relative paths below a renamed folder.
void refreshPaths(StandinServer &server, std::int64_t folderId)
{
    Json &folders = state(server)["folders"];
    const Json *self = findIn(folders, folderId);
    if (!self)
        return;
    const std::string base = self->value("relative_path", std::string());
    for (Json &child : folders) {
        if (child["parent_folder_id"].is_number_integer() && child["parent_folder_id"].get<std::int64_t>() == folderId) {
            child["relative_path"] = base + "/" + child.value("name", std::string());
            refreshPaths(server, child["id"].get<std::int64_t>());
        }
    }
}

void deleteFolderTree(StandinServer &server, std::int64_t folderId)
{
    Json &folders = state(server)["folders"];
    // Child ids are collected before recursing because the recursion erases from the same folder
    // list; erasing while looping over it would invalidate the loop.
    QList<std::int64_t> children;
    for (const Json &child : folders) {
        if (child["parent_folder_id"].is_number_integer() && child["parent_folder_id"].get<std::int64_t>() == folderId)
            children.append(child["id"].get<std::int64_t>());
    }
    for (std::int64_t child : children)
        deleteFolderTree(server, child);
    // The reference to files is taken after the recursion, which has already removed the files of
    // every subfolder.
    Json &files = state(server)["files"];
    for (auto it = files.begin(); it != files.end();) {
        if ((*it)["folder_id"].is_number_integer() && (*it)["folder_id"].get<std::int64_t>() == folderId) {
            // A file's stored bytes are removed together with its record, so no contents entry
            // outlives its file.
            state(server)["contents"].erase(std::to_string((*it)["id"].get<std::int64_t>()));
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    // Only the first folder with this id is erased, and the loop stops right away because the
    // iterator is no longer usable after erase.
    for (auto it = folders.begin(); it != folders.end(); ++it) {
        if (it->value("id", std::int64_t(0)) == folderId) {
            folders.erase(it);
            break;
        }
    }
}

// A job of the jobs resource (every id when that resource is not installed).
bool jobKnown(StandinServer &server, std::int64_t id)
{
    const auto jobs = server.data().find("jobs");
    if (jobs == server.data().end())
        return true;
    // A job counts as known only if one of its records has this id.
    for (const Json &job : *jobs) {
        if (job.value("id", std::int64_t(0)) == id)
            return true;
    }
    return false;
}

DateTime signedAt(const Json &signature)
{
    const auto it = signature.find("signed_at");
    // A missing, non-string or unparsable signed_at gives a default-constructed DateTime, which
    // sorts wherever that value falls under DateTime's comparison.
    if (it == signature.end() || !it->is_string())
        return DateTime();
    return DateTime::parseIso(json::toQString(it->get<std::string>())).value_or(DateTime());
}

StandinResponse notFound(const char *what)
{
    // A 404 whose detail reads, for example, "Folder not found".
    return StandinResponse::detail(QString::fromLatin1(what) + QStringLiteral(" not found"), 404);
}

StandinResponse listing(StandinServer &server, std::int64_t jobId, const RecordedRequest &request)
{
    // Without a folder_id query, current_folder stays null and breadcrumbs stay empty. parentKey
    // null then matches the top-level entries through JSON equality.
    Json current = nullptr;
    Json breadcrumbs = Json::array();
    const QString folderText = request.queryValue(QStringLiteral("folder_id"));
    Json parentKey = nullptr;
    if (!folderText.isEmpty()) {
        bool ok = false;
        const std::int64_t folderId = folderText.toLongLong(&ok);
        const Json *folder = ok ? findIn(state(server)["folders"], folderId) : nullptr;
        // A non-numeric id, an unknown folder or a folder of another job all give 404.
        if (!folder || folder->value("job_id", std::int64_t(0)) != jobId)
            return notFound("Folder");
        current = *folder;
        parentKey = folderId;
        // From the top folder down to the current one.
        for (const Json *step = folder; step;) {
            // Walking parent links upward and inserting at the front gives top-down order. For
            // folder 3 the list grows [3], then [2, 3], then [1, 2, 3], and stops at the null
            // parent of 1.
            breadcrumbs.insert(breadcrumbs.begin(), *step);
            const Json &up = (*step)["parent_folder_id"];
            step = up.is_number_integer() ? findIn(state(server)["folders"], up.get<std::int64_t>()) : nullptr;
        }
    }
    Json folders = Json::array();
    for (const Json &f : state(server)["folders"]) {
        // parent_folder_id is compared as JSON, so null matches null and an integer matches the
        // same integer.
        if (f.value("job_id", std::int64_t(0)) == jobId && f["parent_folder_id"] == parentKey)
            folders.push_back(f);
    }
    Json documents = Json::array();
    for (const Json &d : state(server)["files"]) {
        if (d.value("job_id", std::int64_t(0)) == jobId && d["folder_id"] == parentKey)
            documents.push_back(d);
    }
    return StandinResponse::json(Json{{"current_folder", std::move(current)},
                                      {"breadcrumbs", std::move(breadcrumbs)},
                                      {"folders", std::move(folders)},
                                      {"documents", std::move(documents)}});
}

Json storeFile(StandinServer &server, std::int64_t jobId, Json folderId, const std::string &filename,
               const std::string &contentType, const QByteArray &bytes, const Json &user)
{
    const std::int64_t id = server.nextId("job_documents");
    // QFileInfo takes the text after the last dot. "Rapport.PDF" stores ".pdf", "a.tar.gz" stores
    // ".gz" and "notat" stores an empty extension.
    const QString suffix = QFileInfo(json::toQString(filename)).suffix().toLower();
    Json doc{{"id", id},
             {"job_id", jobId},
             {"folder_id", std::move(folderId)},
             {"filename", filename},
             {"content_type", contentType.empty() ? "application/octet-stream" : contentType},
             {"file_extension", suffix.isEmpty() ? std::string() : "." + json::toStd(suffix)},
             {"size_bytes", bytes.size()},
             {"created_at", nowText()},
             {"uploaded_by_name", userName(user)}};
    // The record and its base64 bytes are stored under the same id, which download looks up.
    state(server)["files"].push_back(doc);
    state(server)["contents"][std::to_string(id)] = bytes.toBase64().toStdString();
    return doc;
}

void install(StandinServer &server)
{
    // Seeding happens before any route is added, so every handler finds the documents state in
    // place.
    seedDocuments(server);

    server.route("GET", "/jobs/(\\d+)/documents", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        // The job id is not checked here. An unknown job with no folder_id gets an empty top-level
        // listing.
        return listing(s, match.captured(1).toLongLong(), request);
    });

    server.route("GET", "/job-documents/(\\d+)/download", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const Json *doc = findIn(state(s)["files"], match.captured(1).toLongLong());
        if (!doc)
            return notFound("Document");
        const std::string key = std::to_string((*doc)["id"].get<std::int64_t>());
        // A file whose contents entry is missing downloads as an empty body with status 200.
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(state(s)["contents"].value(key, std::string())));
        return StandinResponse::raw(bytes, 200, QByteArray::fromStdString(doc->value("content_type", std::string())));
    });

    server.route("POST", "/jobs/(\\d+)/documents/upload", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        const std::int64_t jobId = match.captured(1).toLongLong();
        const Json body = request.json();
        // A non-object body or a missing or non-string filename or content_base64 gives 422 before
        // the base64 is even tried.
        if (!body.is_object() || !body.value("filename", Json()).is_string()
            || !body.value("content_base64", Json()).is_string())
            return StandinResponse::detail(QStringLiteral("filename and content_base64 are required"), 422);
        // Aborting on decoding errors makes malformed base64 fail instead of being decoded partly.
        // Such input returns 400.
        const auto bytes = QByteArray::fromBase64Encoding(QByteArray::fromStdString(body["content_base64"].get<std::string>()),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return StandinResponse::detail(QStringLiteral("content_base64 is not base64"), 400);
        bool ok = true;
        Json folderId = folderRef(s, body, "folder_id", jobId, ok);
        if (!ok)
            return notFound("Folder");
        // content_type is optional. Empty or absent becomes application/octet-stream in storeFile.
        const std::string contentType = body.value("content_type", Json()).is_string() ? body["content_type"].get<std::string>() : "";
        return StandinResponse::json(storeFile(s, jobId, std::move(folderId), body["filename"].get<std::string>(),
                                               contentType, bytes.decoded, *user));
    });

    server.route("POST", "/jobs/(\\d+)/document-folders", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        const std::int64_t jobId = match.captured(1).toLongLong();
        const Json body = request.json();
        // An empty name is rejected, but a name of only spaces is accepted as it is.
        if (!body.is_object() || !body.value("name", Json()).is_string() || body["name"].get<std::string>().empty())
            return StandinResponse::detail(QStringLiteral("Mappenavn mangler."), 422);
        bool ok = true;
        Json parent = folderRef(s, body, "parent_folder_id", jobId, ok);
        if (!ok)
            return notFound("Folder");
        const std::string name = body["name"].get<std::string>();
        // The new folder's path is built from its parent's current relative_path.
        Json created{{"id", s.nextId("document_folders")},
                     {"job_id", jobId},
                     {"parent_folder_id", parent},
                     {"name", name},
                     {"relative_path", childPath(s, parent, name)},
                     {"created_at", nowText()},
                     {"created_by_name", userName(*user)}};
        state(s)["folders"].push_back(created);
        return StandinResponse::json(created);
    });

    server.route("PUT", "/job-documents/(\\d+)/rename", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        Json *doc = findIn(state(s)["files"], match.captured(1).toLongLong());
        if (!doc)
            return notFound("Document");
        const Json body = request.json();
        if (!body.is_object() || !body.value("filename", Json()).is_string() || body["filename"].get<std::string>().empty())
            return StandinResponse::detail(QStringLiteral("Filnavn mangler."), 422);
        (*doc)["filename"] = body["filename"];
        return StandinResponse::json(*doc);
    });

    server.route("PUT", "/job-documents/(\\d+)/move", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        Json *doc = findIn(state(s)["files"], match.captured(1).toLongLong());
        if (!doc)
            return notFound("Document");
        const Json body = request.json();
        if (!body.is_object())
            return StandinResponse::detail(QStringLiteral("Invalid body"), 422);
        bool ok = true;
        // The target folder is checked against the document's own job. An absent or null folder_id
        // moves the document to the top level.
        Json target = folderRef(s, body, "folder_id", (*doc)["job_id"].get<std::int64_t>(), ok);
        if (!ok)
            return notFound("Folder");
        (*doc)["folder_id"] = std::move(target);
        return StandinResponse::json(*doc);
    });

    server.route("DELETE", "/job-documents/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        Json &files = state(s)["files"];
        const std::int64_t id = match.captured(1).toLongLong();
        // The handler returns inside the loop right after erasing, because the iterator is invalid
        // after erase.
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it->value("id", std::int64_t(0)) == id) {
                files.erase(it);
                state(s)["contents"].erase(std::to_string(id));
                return StandinResponse::empty(204);
            }
        }
        return notFound("Document");
    });

    server.route("PUT", "/job-document-folders/(\\d+)/rename", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t id = match.captured(1).toLongLong();
        Json *target = findIn(state(s)["folders"], id);
        if (!target)
            return notFound("Folder");
        const Json body = request.json();
        if (!body.is_object() || !body.value("name", Json()).is_string() || body["name"].get<std::string>().empty())
            return StandinResponse::detail(QStringLiteral("Mappenavn mangler."), 422);
        (*target)["name"] = body["name"];
        (*target)["relative_path"] = childPath(s, (*target)["parent_folder_id"], body["name"].get<std::string>());
        refreshPaths(s, id);
        // The response is the stored folder after its name and paths were rewritten.
        return StandinResponse::json(*findIn(state(s)["folders"], id));
    });

    server.route("DELETE", "/job-document-folders/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t id = match.captured(1).toLongLong();
        // The existence check comes first so that an unknown id gives 404. deleteFolderTree itself
        // does nothing for a missing folder.
        if (!findIn(state(s)["folders"], id))
            return notFound("Folder");
        // Removes the folder, every subfolder and every file in them, with their stored bytes.
        deleteFolderTree(s, id);
        return StandinResponse::empty(204);
    });

    server.route("GET", "/jobs/(\\d+)/psi-signatures", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t jobId = match.captured(1).toLongLong();
        if (!jobKnown(s, jobId))
            return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
        QList<Json> list;
        for (const Json &signature : state(s)["psi"]) {
            if (signature.value("job_id", std::int64_t(0)) == jobId)
                list.append(signature);
        }
        // Newest first; the later id first at the same moment.
        std::stable_sort(list.begin(), list.end(), [](const Json &a, const Json &b) {
            const DateTime at = signedAt(a), bt = signedAt(b);
            if (!at.isSameMoment(bt))
                return at > bt;
            return a.value("id", std::int64_t(0)) > b.value("id", std::int64_t(0));
        });
        Json out = Json::array();
        for (const Json &signature : list)
            out.push_back(signature);
        return StandinResponse::json(out);
    });

    server.route("POST", "/jobs/(\\d+)/psi-signatures", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        const std::int64_t jobId = match.captured(1).toLongLong();
        if (!jobKnown(s, jobId))
            return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
        const Json body = request.json();
        // A name that is only whitespace counts as missing. The stored name is trimmed below.
        if (!body.is_object() || !body.value("signer_name", Json()).is_string()
            || text::isBlank(json::toQString(body["signer_name"].get<std::string>())))
            return StandinResponse::detail(QStringLiteral("Navn mangler."), 422);
        // The statements and the signature points are stored exactly as sent. Their contents are
        // not checked against psiStatements.
        if (!body.value("checklist_items", Json()).is_array() || body["checklist_items"].empty())
            return StandinResponse::detail(QStringLiteral("Sjekkpunktene mangler."), 422);
        if (!body.value("signature_points", Json()).is_array() || body["signature_points"].empty())
            return StandinResponse::detail(QStringLiteral("Signatur mangler."), 422);
        // A new signature gets the next id and the current time, so the listing puts it first.
        Json signature{{"id", s.nextId("psi_signatures")},
                       {"job_id", jobId},
                       {"signer_name", json::toStd(text::trim(json::toQString(body["signer_name"].get<std::string>())))},
                       {"signed_by_name", userName(*user)},
                       {"signed_at", nowText()},
                       {"checklist_items", body["checklist_items"]},
                       {"signature_points", body["signature_points"]}};
        state(s)["psi"].push_back(signature);
        // Creation answers 201 with the stored record.
        return StandinResponse::json(signature, 201);
    });

    // A one-page PDF naming the signers, filed at the job's top level.
    server.route("POST", "/jobs/(\\d+)/psi-signatures/pdf", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        const std::int64_t jobId = match.captured(1).toLongLong();
        if (!jobKnown(s, jobId))
            return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
        QByteArray names;
        // Names follow stored order, so for job 1's seed the title reads "PSI: Per Arbeider, Kari
        // Prosjekt, Jonas Berg", with later signatures appended.
        for (const Json &signature : state(s)["psi"]) {
            if (signature.value("job_id", std::int64_t(0)) != jobId)
                continue;
            QByteArray name = QByteArray::fromStdString(signature.value("signer_name", std::string()));
            // The backslash is escaped first; otherwise the backslashes added for the parentheses
            // would be doubled.
            name.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
            names += (names.isEmpty() ? "" : ", ") + name;
        }
        // A job with no signatures gets 400 and no file.
        if (names.isEmpty())
            return StandinResponse::detail(QStringLiteral("Ingen har signert PSI ennå."), 400);
        const QByteArray pdf = demoPdf("PSI: " + names);
        // Each call files a new "PSI-signaturer.pdf" at the job's top level under a fresh id. The
        // response is that document's record, not the PDF bytes.
        return StandinResponse::json(storeFile(s, jobId, nullptr, "PSI-signaturer.pdf", "application/pdf", pdf, *user));
    });
}

// Constructing this namespace-scope object hands install to StandinRoutes::Registrar under the
// name "documents".
const StandinRoutes::Registrar registrar("documents", &install);

} // namespace
} // namespace vek::test
