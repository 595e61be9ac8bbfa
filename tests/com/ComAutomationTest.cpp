// SPDX-License-Identifier: GPL-3.0-or-later
// The COM back end under Windows or wine: calls on objects that the system registers, and on
// a fake IDispatch that checks what reaches it and fails as told.

#include "automation/ComAutomation.h"

#include "HostileTexts.h"
#include "automation/SheetText.h"

#include <QString>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The type is checked first because V_BSTR only picks a member of the VARIANT's union: on another
// type it would read unrelated bits as a pointer. The marker text makes the caller's comparison
// fail with something readable.
QString text(const VARIANT &value)
{
    if (V_VT(&value) != VT_BSTR)
        return QStringLiteral("<not a string>");
    // The length comes from the BSTR's own prefix, so a zero unit inside the text is kept, and a
    // null BSTR, whose length is 0, reads as empty.
    return QString::fromWCharArray(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
}

// The size is passed along because a view need not end in a zero unit.
QString qt(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Runs a call that must fail and gives its error.
AutomationError failure(const std::function<void()> &call)
{
    // Only AutomationError is caught. An exception of another type leaves this helper and the test
    // that called it.
    try {
        call();
    } catch (const AutomationError &error) {
        return error;
    }
    // Reached only when the call did not throw. The code 0 and this text match no failure the
    // tests expect, so a missing error shows up in their comparisons.
    return {QStringLiteral("no error"), 0};
}

// An IDispatch with one member that keeps what reached it and answers as the test says.
class FakeDispatch final : public IDispatch
{
public:
    // The first reference belongs to the test itself. The fakes are local variables, so the count
    // can still be read after the handles on them are gone, and a return to 1 shows that nothing
    // leaked.
    ULONG references = 1;
    HRESULT answer = S_OK;
    // Must be set before a call whose answer is DISP_E_EXCEPTION, since Invoke runs it without a
    // check.
    std::function<void(EXCEPINFO *)> fillException;
    bool deferFillIn = false;
    // May stay empty. It runs inside the call, before the answer is given, so a QCOMPARE that
    // fails in it leaves only the callback; the test goes on with the failure recorded. Tests that
    // rely on these checks also keep a flag to prove that the callback ran.
    std::function<void(WORD flags, DISPPARAMS *params, VARIANT *result)> onInvoke;

    // The deferred fill-in is a plain function pointer and carries no context, so the fake that
    // waits to be asked is kept here. This serves one deferred failure at a time.
    static FakeDispatch *deferred;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (id == IID_IUnknown || id == IID_IDispatch) {
            *object = this;
            // An interface pointer handed out carries a reference of its own, which the receiver
            // has to release. A refusal below gives a null pointer and no reference.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Reaching zero deletes nothing, because the objects live on the test's stack.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **info) override
    {
        *info = nullptr;
        return E_NOTIMPL;
    }
    // Knows the single name "Value", spelled exactly so, and resolves one name per call. Another
    // name fails here, so a caller that looks names up first does not get as far as Invoke.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID,
                                            DISPID *ids) override
    {
        if (count != 1 || std::wstring(names[0]) != L"Value")
            return DISP_E_UNKNOWNNAME;
        // The number has no meaning beyond this class; Invoke accepts the same one and refuses
        // others.
        ids[0] = 7;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params,
                                     VARIANT *result, EXCEPINFO *exception, UINT *) override
    {
        if (id != 7)
            return DISP_E_MEMBERNOTFOUND;
        if (onInvoke)
            onInvoke(flags, params, result);
        // The caller may pass no EXCEPINFO, and there is then nothing to fill. Other failure codes
        // leave the structure untouched, as only DISP_E_EXCEPTION announces its contents.
        if (answer == DISP_E_EXCEPTION && exception) {
            if (deferFillIn) {
                deferred = this;
                // The lambda captures nothing, which lets it convert to the function pointer. The
                // description and code arrive only if the caller invokes this pointer after Invoke
                // has returned.
                exception->pfnDeferredFillIn = [](EXCEPINFO *info) -> HRESULT {
                    deferred->fillException(info);
                    return S_OK;
                };
            } else {
                fillException(exception);
            }
        }
        return answer;
    }
};
FakeDispatch *FakeDispatch::deferred = nullptr;

// Allocates a new BSTR that whoever receives the EXCEPINFO has to free.
BSTR bstr(const wchar_t *text)
{
    return SysAllocString(text);
}

} // namespace

// The first two tests go through m_com to servers registered with the system. The others put a
// ComObject straight on a FakeDispatch, which lets them look at the raw DISPPARAMS, choose the
// failure and count references. The recurring pattern is an AddRef on the fake, a block in which
// the handle lives, and a check after the block that the count is back at 1.
class ComAutomationTest final : public QObject
{
    Q_OBJECT

private slots:
    void registeredServers();
    void dictionaryCalls();
    void argumentsAsSent();
    void sheetTextsAsSent();
    void failingSourceEndsThePut();
    void failuresAsReported_data();
    void failuresAsReported();
    void unknownMemberIsNamed();

private:
    ComAutomation m_com;
};

void ComAutomationTest::registeredServers()
{
    // Holds only on a machine where Excel is not registered, so the test expects a system without
    // it.
    QVERIFY(!m_com.isInstalled(u"Excel.Application"));
    QVERIFY(m_com.isInstalled(u"Scripting.Dictionary"));

    const AutomationError error = failure([&] { m_com.create(u"Mercat.NoSuchServer"); });
    QCOMPARE(HRESULT(error.code()), CO_E_CLASSSTRING);
    const QString end = QStringLiteral(", ProgID: \"Mercat.NoSuchServer\"");
    // The words before the ending come from the system and vary with its language. Only the ending
    // is fixed, and the size check makes sure that some words do stand before it.
    QVERIFY2(error.text().endsWith(end) && error.text().size() > end.size(),
             qPrintable(error.text()));
}

void ComAutomationTest::dictionaryCalls()
{
    std::unique_ptr<AutomationObject> created = m_com.create(u"Scripting.Dictionary");
    // The cast gives access to invoke, which returns the raw VARIANT, while call gives an object
    // or null. A back end of another type would throw std::bad_cast here.
    auto &dictionary = dynamic_cast<ComObject &>(*created);

    // Key 1 with the value 42. The same pair goes into the inner dictionary further down.
    const Argument added[] = {int32_t(1), int32_t(42)};
    QCOMPARE(V_VT(dictionary.invoke(u"Add", InvokeKind::Method, added).get()), VARTYPE(VT_EMPTY));
    const ComVariant count = dictionary.invoke(u"Count", InvokeKind::PropertyGet, {});
    QVERIFY(V_VT(&count.value()) == VT_I4 && V_I4(&count.value()) == 1);

    const Argument byValue[] = {int32_t(1)};
    const ComVariant item = dictionary.invoke(u"Item", InvokeKind::PropertyGet, byValue);
    QVERIFY(V_VT(&item.value()) == VT_I4 && V_I4(&item.value()) == 42);
    int32_t key = 1;
    // The key now travels as a pointer to the local integer. The dictionary must find the same
    // entry through it, and the integer must come back unchanged.
    const Argument byReference[] = {IntegerRef{&key}};
    const ComVariant sameItem = dictionary.invoke(u"Item", InvokeKind::PropertyGet, byReference);
    QVERIFY(V_VT(&sameItem.value()) == VT_I4 && V_I4(&sameItem.value()) == 42);
    QCOMPARE(key, 1);

    // A put's key goes before its value, which travels as the named argument.
    const Argument put[] = {int32_t(2), true};
    dictionary.invoke(u"Item", InvokeKind::PropertyPut, put);
    const Argument second[] = {int32_t(2)};
    const ComVariant flag = dictionary.invoke(u"Item", InvokeKind::PropertyGet, second);
    // The type matters as much as the value: true has to arrive as VT_BOOL with VARIANT_TRUE,
    // which is -1, and not as the integer 1.
    QVERIFY(V_VT(&flag.value()) == VT_BOOL && V_BOOL(&flag.value()) == VARIANT_TRUE);

    // Three rows of two columns, appended row by row. The last cell is an empty text, which must
    // come back as a string too, since text() gives its marker for another type.
    TextArray texts(3, 2);
    const char16_t *cells[3][2] = {{u"№", u"Имя"}, {u"1", u"Иван Петров"}, {u"2", u""}};
    for (const auto &row : cells) {
        for (const char16_t *cell : row)
            texts.append(cell);
    }
    const Argument withArray[] = {int32_t(3), TextArrayRef{&texts}};
    dictionary.invoke(u"Add", InvokeKind::Method, withArray);
    const Argument third[] = {int32_t(3)};
    const ComVariant stored = dictionary.invoke(u"Item", InvokeKind::PropertyGet, third);
    // What comes back is the array itself, without VT_BYREF, so the dictionary holds a value and
    // not a pointer into the caller's argument.
    QCOMPARE(V_VT(&stored.value()), VARTYPE(VT_ARRAY | VT_VARIANT));
    SAFEARRAY *array = V_ARRAY(&stored.value());
    LONG low = 0, high = 0;
    QCOMPARE(SafeArrayGetDim(array), UINT(2));
    QVERIFY(SafeArrayGetLBound(array, 1, &low) == S_OK && low == 1);
    QVERIFY(SafeArrayGetUBound(array, 1, &high) == S_OK && high == 3);
    QVERIFY(SafeArrayGetLBound(array, 2, &low) == S_OK && low == 1);
    QVERIFY(SafeArrayGetUBound(array, 2, &high) == S_OK && high == 2);
    for (LONG r = 1; r <= 3; ++r) {
        for (LONG c = 1; c <= 2; ++c) {
            // Indices go in the order of the dimensions: the row's first.
            LONG indices[] = {r, c};
            // SafeArrayGetElement copies the element, and the copy belongs to the receiver, so
            // each pass uses a fresh holder.
            ComVariant element;
            QCOMPARE(SafeArrayGetElement(array, indices, element.get()), S_OK);
            QCOMPARE(text(element.value()), qt(cells[r - 1][c - 1]));
        }
    }

    std::unique_ptr<AutomationObject> inner = m_com.create(u"Scripting.Dictionary");
    const Argument withObject[] = {int32_t(4), ObjectRef{inner.get()}};
    dictionary.invoke(u"Add", InvokeKind::Method, withObject);
    // The inner dictionary is changed only after it was stored. The count of 1 read through the
    // outer one therefore shows that the same object was kept, not a snapshot of it.
    inner->call(u"Add", InvokeKind::Method, added);
    const Argument fourth[] = {int32_t(4)};
    std::unique_ptr<AutomationObject> same =
        dictionary.call(u"Item", InvokeKind::PropertyGet, fourth);
    QVERIFY(same);
    const ComVariant innerCount =
        dynamic_cast<ComObject &>(*same).invoke(u"Count", InvokeKind::PropertyGet, {});
    QVERIFY(V_VT(&innerCount.value()) == VT_I4 && V_I4(&innerCount.value()) == 1);
    // A result that is a number and not an object gives a null pointer from call, not an error.
    QVERIFY(!dictionary.call(u"Count", InvokeKind::PropertyGet, {}));

    const AutomationError unknown =
        failure([&] { dictionary.call(u"Shuffle", InvokeKind::Method, {}); });
    QCOMPARE(HRESULT(unknown.code()), DISP_E_UNKNOWNNAME);
    QVERIFY2(unknown.text().contains(QStringLiteral("\"Shuffle\"")), qPrintable(unknown.text()));
}

void ComAutomationTest::argumentsAsSent()
{
    FakeDispatch target;
    FakeDispatch corner;
    FakeDispatch returned;
    {
        // A ComObject takes over one reference and gives it up when destroyed. Without this AddRef
        // the handle would release the test's own, and the count would end at 0 instead of 1.
        target.AddRef();
        std::unique_ptr<AutomationObject> handle = std::make_unique<ComObject>(&target);
        ComObject cornerHandle(&corner);
        corner.AddRef();

        // Six cells, of which five are appended: №, an empty one and Имя fill row 1, an empty one
        // and ЦП begin row 2. Cell (2,3) is never set and must still be sent as an empty string.
        TextArray texts(2, 3);
        for (const char16_t *text : {u"№", u"", u"Имя", u"", u"ЦП"})
            texts.append(text);
        int32_t rows = 251;
        bool checked = false;
        target.onInvoke = [&](WORD flags, DISPPARAMS *params, VARIANT *result) {
            checked = true;
            QCOMPARE(flags, WORD(DISPATCH_PROPERTYGET));
            // With five arguments, argument i counted from 0 stands at rgvarg[4 - i]: the first,
            // false, at 4 and the text array at 0.
            QVERIFY(params->cArgs == 5 && params->cNamedArgs == 0);
            // DISPPARAMS holds the arguments last first.
            QVERIFY(V_VT(&params->rgvarg[4]) == VT_BOOL && V_BOOL(&params->rgvarg[4]) == 0);
            QVERIFY(V_VT(&params->rgvarg[3]) == VT_I4 && V_I4(&params->rgvarg[3]) == 14);
            // The reference must lead to the caller's own integer. The fake reads 251 and writes
            // 252 through it, and rows is checked after the call.
            QVERIFY(V_VT(&params->rgvarg[2]) == (VT_I4 | VT_BYREF) &&
                    *V_I4REF(&params->rgvarg[2]) == 251);
            *V_I4REF(&params->rgvarg[2]) = 252;
            QCOMPARE(V_VT(&params->rgvarg[1]), VARTYPE(VT_VARIANT | VT_BYREF));
            const VARIANT *object = V_VARIANTREF(&params->rgvarg[1]);
            QVERIFY(V_VT(object) == VT_DISPATCH && V_DISPATCH(object) == &corner);
            // One reference is the test's, one is the handle's and the third is held by the call
            // for as long as it runs. After the call the count must be 2 again.
            QCOMPARE(corner.references, ULONG(3));
            QCOMPARE(V_VT(&params->rgvarg[0]), VARTYPE(VT_VARIANT | VT_BYREF));
            const VARIANT *array = V_VARIANTREF(&params->rgvarg[0]);
            QCOMPARE(V_VT(array), VARTYPE(VT_ARRAY | VT_VARIANT));
            SAFEARRAY *sa = V_ARRAY(array);
            LONG high = 0;
            QCOMPARE(SafeArrayGetDim(sa), UINT(2));
            QVERIFY(SafeArrayGetUBound(sa, 1, &high) == S_OK && high == 2);
            QVERIFY(SafeArrayGetUBound(sa, 2, &high) == S_OK && high == 3);
            // The elements are read straight from the array's memory, because their order in
            // memory is what is being checked. With 2 rows, cell (r,c) lies at (r - 1) + (c - 1) *
            // 2, so ЦП at (2,2) is element 3.
            const auto *elements = static_cast<const VARIANT *>(sa->pvData);
            // Column-major: (1,1), (2,1), (1,2), (2,2), (1,3), (2,3).
            const char16_t *expected[] = {u"№", u"", u"", u"ЦП", u"Имя", u""};
            for (int i = 0; i < 6; ++i) {
                // A null BSTR would also read as an empty text, so the pointer is checked
                // separately: empty cells have to be allocated strings.
                QVERIFY(V_VT(&elements[i]) == VT_BSTR && V_BSTR(&elements[i]) != nullptr);
                QCOMPARE(text(elements[i]), qt(expected[i]));
            }
            // A returned interface brings a reference for the caller. The count is 2 while result
            // lives and 1 once the block has ended.
            returned.AddRef();
            V_VT(result) = VT_DISPATCH;
            V_DISPATCH(result) = &returned;
        };
        const Argument arguments[] = {false, int32_t(14), IntegerRef{&rows},
                                      ObjectRef{&cornerHandle}, TextArrayRef{&texts}};
        std::unique_ptr<AutomationObject> result =
            handle->call(u"Value", InvokeKind::PropertyGet, arguments);
        QVERIFY(checked);
        QCOMPARE(rows, 252);
        QCOMPARE(corner.references, ULONG(2));
        QVERIFY(result != nullptr && returned.references == 2);

        target.onInvoke = [&](WORD flags, DISPPARAMS *params, VARIANT *result) {
            QCOMPARE(flags, WORD(DISPATCH_PROPERTYPUT));
            QVERIFY(params->cArgs == 1 && params->cNamedArgs == 1);
            // A property put must name its value argument DISPID_PROPERTYPUT; IDispatch expects
            // this even when the value is the only argument.
            QCOMPARE(params->rgdispidNamedArgs[0], DISPID(DISPID_PROPERTYPUT));
            QVERIFY(V_VT(&params->rgvarg[0]) == VT_BOOL && V_BOOL(&params->rgvarg[0]) == -1);
            QVERIFY(result == nullptr);
        };
        const Argument visible[] = {true};
        QVERIFY(!handle->call(u"Value", InvokeKind::PropertyPut, visible));

        target.onInvoke = [&](WORD flags, DISPPARAMS *params, VARIANT *) {
            // A method call carries both flags, so the check asks for the exact combination and
            // not just for the method bit.
            QCOMPARE(flags, WORD(DISPATCH_METHOD | DISPATCH_PROPERTYGET));
            QVERIFY(params->cArgs == 0 && params->cNamedArgs == 0);
        };
        handle->call(u"Value", InvokeKind::Method, {});
    }
    // The handles and the returned object are destroyed at the end of the block, so the counts are
    // final only here.
    QCOMPARE(target.references, ULONG(1));
    QCOMPARE(corner.references, ULONG(1));
    QCOMPARE(returned.references, ULONG(1));
}

// The texts as Excel receives them in the bulk put: a whole number as it stands, every other
// text after the apostrophe that keeps Excel from reading it as typed input.
void ComAutomationTest::sheetTextsAsSent()
{
    struct Case
    {
        std::u16string_view text;
        std::u16string sent;
    };
    // The limits lie close together: a number of 15 digits goes as it is and one of 16 is
    // prefixed, because Excel keeps 15 significant digits. A leading zero or a negative zero would
    // change as a number, so these count as text. A text that already starts with an apostrophe
    // gets a second one, and an empty text gets none.
    std::vector<Case> cases = {
        {u"12500", u"12500"},
        {u"-1", u"-1"},
        {u"0", u"0"},
        {u"123456789012345", u"123456789012345"},
        {u"1234567890123456", u"'1234567890123456"},
        {u"007", u"'007"},
        {u"-0", u"'-0"},
        {u"01.02", u"'01.02"},
        {u"1,5", u"'1,5"},
        {u"=1+1", u"'=1+1"},
        {u"+1", u"'+1"},
        {u"@SUM(A1)", u"'@SUM(A1)"},
        {u"=HYPERLINK(\"http://example.com\")", u"'=HYPERLINK(\"http://example.com\")"},
        {u"=cmd|' C calc'!A0", u"'=cmd|' C calc'!A0"},
        {u"\t=1", u"'\t=1"},
        {u"\r=1", u"'\r=1"},
        {u"'007", u"''007"},
        {u"_x0041_", u"'_x0041_"},
        {u"Иван Петров", u"'Иван Петров"},
        {u"\U0001F600\uFFFE", u"'\U0001F600\uFFFE"},
        {u"", u""},
    };
    // The texts that both back ends' tests share: a whole number as it is, any other text prefixed.
    for (const HostileText &hostile : hostileTexts)
        cases.push_back({hostile.text, hostile.number ? std::u16string(hostile.text)
                                                      : std::u16string(u"'").append(hostile.text)});
    // With a single column, the column-major position equals the row, so element i of the sent
    // array belongs to case i.
    const int32_t count = int32_t(cases.size());
    TextArray texts(count, 1);
    for (const Case &c : cases)
        appendSheetText(texts, c.text);

    FakeDispatch target;
    bool checked = false;
    target.onInvoke = [&](WORD, DISPPARAMS *params, VARIANT *) {
        checked = true;
        const VARIANT *array = V_VARIANTREF(&params->rgvarg[0]);
        const auto *elements = static_cast<const VARIANT *>(V_ARRAY(array)->pvData);
        for (int32_t i = 0; i < count; ++i)
            QCOMPARE(text(elements[i]), qt(cases[i].sent));
    };
    target.AddRef();
    {
        ComObject handle(&target);
        const Argument value[] = {TextArrayRef{&texts}};
        handle.call(u"Value", InvokeKind::PropertyPut, value);
    }
    QVERIFY(checked);
}

// A source that fails midway ends the put before Excel sees it, with its own error.
void ComAutomationTest::failingSourceEndsThePut()
{
    FakeDispatch untouched;
    untouched.onInvoke = [](WORD, DISPPARAMS *, VARIANT *) { QFAIL("the put reached Excel"); };
    // The source appends one cell and then throws in its first window, so the failure finds a
    // window that is partly filled.
    const TextArray failing(2, 1, [](TextArray &window, int32_t first, int32_t) {
        window.append(u"1");
        if (first == 1)
            throw std::runtime_error("cell too long");
    });
    untouched.AddRef();
    bool thrown = false;
    {
        ComObject handle(&untouched);
        const Argument value[] = {TextArrayRef{&failing}};
        try {
            handle.call(u"Value", InvokeKind::PropertyPut, value);
        } catch (const std::runtime_error &error) {
            // Comparing the message shows that the source's own exception came through, not one
            // that the back end put in its place.
            thrown = std::string(error.what()) == "cell too long";
        }
    }
    QVERIFY(thrown);
    QCOMPARE(untouched.references, ULONG(1));
}

// The first four columns tell the fake how to fail and the last two say what the caller must see.
// The code comes from scode when that is not 0, and otherwise from the answer of Invoke:
// E_INVALIDARG replaces DISP_E_EXCEPTION, while an scode of 0 leaves DISP_E_EXCEPTION standing.
void ComAutomationTest::failuresAsReported_data()
{
    QTest::addColumn<HRESULT>("answer");
    QTest::addColumn<QString>("description");
    QTest::addColumn<HRESULT>("scode");
    QTest::addColumn<bool>("deferred");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<HRESULT>("code");

    // An empty text shown: the system's words for the code, whatever they are.
    QTest::newRow("description") << DISP_E_EXCEPTION << "Книга защищена." << E_ACCESSDENIED << false
                                 << "Книга защищена." << E_ACCESSDENIED;
    QTest::newRow("deferred description") << DISP_E_EXCEPTION << "Нет места." << E_OUTOFMEMORY
                                          << true << "Нет места." << E_OUTOFMEMORY;
    QTest::newRow("no description")
        << DISP_E_EXCEPTION << QString() << E_INVALIDARG << false << QString() << E_INVALIDARG;
    QTest::newRow("no code at all")
        << DISP_E_EXCEPTION << QString() << HRESULT(0) << true << QString() << DISP_E_EXCEPTION;
    // Here the answer is not DISP_E_EXCEPTION, so the fake never fills the structure and the
    // description and scode columns have no effect.
    QTest::newRow("plain failure") << DISP_E_TYPEMISMATCH << QString() << HRESULT(0) << false
                                   << QString() << DISP_E_TYPEMISMATCH;
}

void ComAutomationTest::failuresAsReported()
{
    QFETCH(HRESULT, answer);
    QFETCH(QString, description);
    QFETCH(HRESULT, scode);
    QFETCH(bool, deferred);
    QFETCH(QString, shown);
    QFETCH(HRESULT, code);

    FakeDispatch target;
    target.answer = answer;
    target.deferFillIn = deferred;
    target.fillException = [&](EXCEPINFO *info) {
        info->bstrSource = bstr(L"Fake");
        // A null QString stands for a server that gives no description at all and becomes a null
        // BSTR. The cast below relies on wchar_t having 16 bits, as it has on Windows.
        info->bstrDescription = description.isNull()
                                    ? nullptr
                                    : bstr(reinterpret_cast<const wchar_t *>(description.utf16()));
        info->scode = scode;
    };
    {
        target.AddRef();
        ComObject handle(&target);
        // Declared before its handle, so the handle is destroyed first and still finds the object
        // alive.
        FakeDispatch argument;
        argument.AddRef();
        ComObject argumentHandle(&argument);
        const Argument arguments[] = {ObjectRef{&argumentHandle}};
        const AutomationError error =
            failure([&] { handle.call(u"Value", InvokeKind::PropertyPut, arguments); });
        QCOMPARE(HRESULT(error.code()), code);
        if (!shown.isEmpty())
            QCOMPARE(error.text(), shown);
        else
            QVERIFY2(!error.text().isEmpty() && error.text() != QStringLiteral("no error"),
                     qPrintable(error.text()));
        // The test's and the handle's references remain. The one taken for the argument must be
        // given back even though the call failed.
        QCOMPARE(argument.references, ULONG(2));
    }
    QCOMPARE(target.references, ULONG(1));
}

void ComAutomationTest::unknownMemberIsNamed()
{
    FakeDispatch target;
    target.AddRef();
    {
        ComObject handle(&target);
        // The fake resolves only "Value", so the lookup of "Visible" fails and the message has to
        // carry the name that was asked for.
        const AutomationError unknown =
            failure([&] { handle.call(u"Visible", InvokeKind::PropertyPut, {}); });
        QCOMPARE(HRESULT(unknown.code()), DISP_E_UNKNOWNNAME);
        QCOMPARE(unknown.text(),
                 QStringLiteral("Метод \"Visible\" не поддерживается объектом автоматизации."));
    }
    QCOMPARE(target.references, ULONG(1));

    // A code without a message still reads as something the user can quote.
    QCOMPARE(systemDescription(HRESULT(0x8004FFFF)), QStringLiteral("Ошибка 0x8004FFFF"));
}

QTEST_GUILESS_MAIN(ComAutomationTest)
#include "ComAutomationTest.moc"
