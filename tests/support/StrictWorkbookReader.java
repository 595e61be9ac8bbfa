// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a workbook as Apache POI does: validates every XML part of the archive against the
// ECMA-376 schemas compiled with XMLBeans, then prints the first sheet's cells as JSON, one array
// per row, a text as a string, a number as a number, an empty cell as null and any other cell
// as an object naming its kind. Exits 1 with the schema errors on standard error.
// Usage: java StrictWorkbookReader BOOK.xlsx

import java.io.File;
import java.io.InputStream;
import java.math.BigDecimal;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

import javax.xml.namespace.QName;

import org.apache.poi.openxml4j.opc.OPCPackage;
import org.apache.poi.openxml4j.opc.PackageAccess;
import org.apache.poi.ss.usermodel.Cell;
import org.apache.poi.ss.usermodel.Row;
import org.apache.poi.ss.usermodel.Sheet;
import org.apache.poi.xssf.usermodel.XSSFWorkbook;
import org.apache.xmlbeans.XmlError;
import org.apache.xmlbeans.XmlObject;
import org.apache.xmlbeans.XmlOptions;
import org.apache.xmlbeans.XmlValidationError;

public class StrictWorkbookReader {
    private static final String MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    private static final QName XML_SPACE =
        new QName("http://www.w3.org/XML/1998/namespace", "space");

    public static void main(String[] args) throws Exception {
        File book = new File(args[0]);
        List<String> errors = validateParts(book);
        if (!errors.isEmpty()) {
            for (String error : errors)
                System.err.println(error);
            System.exit(1);
        }
        System.out.println(sheetAsJson(book));
    }

    private static List<String> validateParts(File book) throws Exception {
        List<String> errors = new ArrayList<>();
        try (ZipFile zip = new ZipFile(book)) {
            for (Enumeration<? extends ZipEntry> e = zip.entries(); e.hasMoreElements();) {
                ZipEntry entry = e.nextElement();
                String name = entry.getName();
                if (!name.endsWith(".xml") && !name.endsWith(".rels"))
                    continue;
                XmlObject part;
                try (InputStream in = zip.getInputStream(entry)) {
                    part = XmlObject.Factory.parse(in, new XmlOptions().setLoadLineNumbers());
                } catch (Exception notXml) {
                    errors.add(name + ": " + notXml.getMessage());
                    continue;
                }
                if (part.schemaType() == XmlObject.type) {
                    errors.add(name + ": no schema knows its root element");
                    continue;
                }
                List<XmlError> found = new ArrayList<>();
                part.validate(new XmlOptions().setErrorListener(found));
                for (XmlError error : found) {
                    if (!isSpaceOfText(error))
                        errors.add(name + ":" + error.getLine() + ": " + error.getMessage());
                }
            }
        }
        return errors;
    }

    // The schema gives <t> no attributes, yet Excel writes xml:space="preserve" on it, and
    // every reader keeps the spaces it guards.
    private static boolean isSpaceOfText(XmlError error) {
        if (!(error instanceof XmlValidationError))
            return false;
        XmlValidationError invalid = (XmlValidationError) error;
        QName element = invalid.getFieldQName();
        return XML_SPACE.equals(invalid.getOffendingQName()) && element != null
            && MAIN.equals(element.getNamespaceURI()) && "t".equals(element.getLocalPart());
    }

    private static String sheetAsJson(File book) throws Exception {
        StringBuilder json = new StringBuilder("[");
        try (OPCPackage pkg = OPCPackage.open(book, PackageAccess.READ);
             XSSFWorkbook workbook = new XSSFWorkbook(pkg)) {
            Sheet sheet = workbook.getSheetAt(0);
            for (int r = 0; r <= sheet.getLastRowNum(); ++r) {
                json.append(r > 0 ? ",\n[" : "\n[");
                Row row = sheet.getRow(r);
                for (int c = 0; row != null && c < row.getLastCellNum(); ++c) {
                    if (c > 0)
                        json.append(',');
                    appendCell(json, row.getCell(c));
                }
                json.append(']');
            }
        }
        return json.append("\n]").toString();
    }

    private static void appendCell(StringBuilder json, Cell cell) {
        if (cell == null) {
            json.append("null");
            return;
        }
        switch (cell.getCellType()) {
        case BLANK:
            json.append("null");
            break;
        case STRING:
            appendString(json, cell.getStringCellValue());
            break;
        case NUMERIC:
            json.append(new BigDecimal(cell.getNumericCellValue()).stripTrailingZeros()
                            .toPlainString());
            break;
        default:
            json.append("{\"").append(cell.getCellType()).append("\":");
            appendString(json, cell.toString());
            json.append('}');
        }
    }

    // Every character but printable ASCII as \\uXXXX, so that no text is changed on the way.
    private static void appendString(StringBuilder json, String text) {
        json.append('"');
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c == '"' || c == '\\')
                json.append('\\').append(c);
            else if (c >= 0x20 && c < 0x7F)
                json.append(c);
            else
                json.append(String.format("\\u%04X", (int) c));
        }
        json.append('"');
    }
}
