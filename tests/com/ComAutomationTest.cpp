// SPDX-License-Identifier: GPL-3.0-or-later
// The COM back end under Windows or wine: calls on objects that the system registers, and on
// a fake IDispatch that checks what reaches it and fails as told.

#include "automation/ComAutomation.h"

#include "HostileTexts.h"
#include "automation/SheetText.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int passed = 0;
int failed = 0;
const char *currentCase = "";

void check(bool ok, const char *what, int line)
{
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL line %d %s: %s\n", line, currentCase, what);
    }
}
#define CHECK(condition) check((condition), #condition, __LINE__)

std::u16string text(const VARIANT &value)
{
    if (V_VT(&value) != VT_BSTR)
        return u"<not a string>";
    return {reinterpret_cast<const char16_t *>(V_BSTR(&value)), SysStringLen(V_BSTR(&value))};
}

bool endsWith(const std::u16string &text, std::u16string_view end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Runs a call that must fail and gives its error.
AutomationError failure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AutomationError &error) {
        return error;
    }
    return {u"no error", 0};
}

void registeredServers(ComAutomation &com)
{
    CHECK(!com.isInstalled(u"Excel.Application"));
    CHECK(com.isInstalled(u"Scripting.Dictionary"));

    const AutomationError error = failure([&] { com.create(u"Mercat.NoSuchServer"); });
    CHECK(error.code() == CO_E_CLASSSTRING);
    CHECK(endsWith(error.text(), u", ProgID: \"Mercat.NoSuchServer\""));
    CHECK(error.text().size() > std::u16string_view(u", ProgID: \"Mercat.NoSuchServer\"").size());
}

void dictionaryCalls(ComAutomation &com)
{
    std::unique_ptr<AutomationObject> created = com.create(u"Scripting.Dictionary");
    auto &dictionary = dynamic_cast<ComObject &>(*created);

    const Argument added[] = {int32_t(1), int32_t(42)};
    CHECK(V_VT(dictionary.invoke(u"Add", InvokeKind::Method, added).get()) == VT_EMPTY);
    const ComVariant count = dictionary.invoke(u"Count", InvokeKind::PropertyGet, {});
    CHECK(V_VT(&count.value()) == VT_I4 && V_I4(&count.value()) == 1);

    const Argument byValue[] = {int32_t(1)};
    const ComVariant item = dictionary.invoke(u"Item", InvokeKind::PropertyGet, byValue);
    CHECK(V_VT(&item.value()) == VT_I4 && V_I4(&item.value()) == 42);
    int32_t key = 1;
    const Argument byReference[] = {IntegerRef{&key}};
    const ComVariant sameItem = dictionary.invoke(u"Item", InvokeKind::PropertyGet, byReference);
    CHECK(V_VT(&sameItem.value()) == VT_I4 && V_I4(&sameItem.value()) == 42);
    CHECK(key == 1);

    // A put's key goes before its value, which travels as the named argument.
    const Argument put[] = {int32_t(2), true};
    dictionary.invoke(u"Item", InvokeKind::PropertyPut, put);
    const Argument second[] = {int32_t(2)};
    const ComVariant flag = dictionary.invoke(u"Item", InvokeKind::PropertyGet, second);
    CHECK(V_VT(&flag.value()) == VT_BOOL && V_BOOL(&flag.value()) == VARIANT_TRUE);

    TextArray texts(3, 2);
    const std::u16string cells[3][2] = {{u"№", u"Имя"}, {u"1", u"Иван Петров"}, {u"2", u""}};
    for (const auto &row : cells) {
        for (const std::u16string &cell : row)
            texts.append(cell);
    }
    const Argument withArray[] = {int32_t(3), TextArrayRef{&texts}};
    dictionary.invoke(u"Add", InvokeKind::Method, withArray);
    const Argument third[] = {int32_t(3)};
    const ComVariant stored = dictionary.invoke(u"Item", InvokeKind::PropertyGet, third);
    CHECK(V_VT(&stored.value()) == (VT_ARRAY | VT_VARIANT));
    if (V_VT(&stored.value()) == (VT_ARRAY | VT_VARIANT)) {
        SAFEARRAY *array = V_ARRAY(&stored.value());
        LONG low = 0, high = 0;
        CHECK(SafeArrayGetDim(array) == 2);
        CHECK(SafeArrayGetLBound(array, 1, &low) == S_OK && low == 1);
        CHECK(SafeArrayGetUBound(array, 1, &high) == S_OK && high == 3);
        CHECK(SafeArrayGetLBound(array, 2, &low) == S_OK && low == 1);
        CHECK(SafeArrayGetUBound(array, 2, &high) == S_OK && high == 2);
        for (LONG r = 1; r <= 3; ++r) {
            for (LONG c = 1; c <= 2; ++c) {
                // Indices go in the order of the dimensions: the row's first.
                LONG indices[] = {r, c};
                ComVariant element;
                CHECK(SafeArrayGetElement(array, indices, element.get()) == S_OK);
                CHECK(text(element.value()) == cells[r - 1][c - 1]);
            }
        }
    }

    std::unique_ptr<AutomationObject> inner = com.create(u"Scripting.Dictionary");
    const Argument withObject[] = {int32_t(4), ObjectRef{inner.get()}};
    dictionary.invoke(u"Add", InvokeKind::Method, withObject);
    inner->call(u"Add", InvokeKind::Method, added);
    const Argument fourth[] = {int32_t(4)};
    std::unique_ptr<AutomationObject> same =
        dictionary.call(u"Item", InvokeKind::PropertyGet, fourth);
    CHECK(same != nullptr);
    if (same) {
        const ComVariant innerCount =
            dynamic_cast<ComObject &>(*same).invoke(u"Count", InvokeKind::PropertyGet, {});
        CHECK(V_VT(&innerCount.value()) == VT_I4 && V_I4(&innerCount.value()) == 1);
    }
    CHECK(dictionary.call(u"Count", InvokeKind::PropertyGet, {}) == nullptr);

    const AutomationError unknown =
        failure([&] { dictionary.call(u"Shuffle", InvokeKind::Method, {}); });
    CHECK(unknown.code() == DISP_E_UNKNOWNNAME);
    CHECK(unknown.text().find(u"\"Shuffle\"") != std::u16string::npos);
}

// An IDispatch with one member that keeps what reached it and answers as the test says.
class FakeDispatch final : public IDispatch
{
public:
    ULONG references = 1;
    HRESULT answer = S_OK;
    std::function<void(EXCEPINFO *)> fillException;
    bool deferFillIn = false;
    std::function<void(WORD flags, DISPPARAMS *params, VARIANT *result)> onInvoke;

    static FakeDispatch *deferred;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (id == IID_IUnknown || id == IID_IDispatch) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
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
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID,
                                            DISPID *ids) override
    {
        if (count != 1 || std::wstring(names[0]) != L"Value")
            return DISP_E_UNKNOWNNAME;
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
        if (answer == DISP_E_EXCEPTION && exception) {
            if (deferFillIn) {
                deferred = this;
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

BSTR bstr(const wchar_t *text)
{
    return SysAllocString(text);
}

void argumentsAsSent()
{
    FakeDispatch target;
    FakeDispatch corner;
    FakeDispatch returned;
    {
        target.AddRef();
        std::unique_ptr<AutomationObject> handle = std::make_unique<ComObject>(&target);
        ComObject cornerHandle(&corner);
        corner.AddRef();

        TextArray texts(2, 3);
        for (const char16_t *text : {u"№", u"", u"Имя", u"", u"ЦП"})
            texts.append(text);
        int32_t rows = 251;
        bool checked = false;
        target.onInvoke = [&](WORD flags, DISPPARAMS *params, VARIANT *result) {
            checked = true;
            CHECK(flags == DISPATCH_PROPERTYGET);
            CHECK(params->cArgs == 5 && params->cNamedArgs == 0);
            // DISPPARAMS holds the arguments last first.
            CHECK(V_VT(&params->rgvarg[4]) == VT_BOOL && V_BOOL(&params->rgvarg[4]) == 0);
            CHECK(V_VT(&params->rgvarg[3]) == VT_I4 && V_I4(&params->rgvarg[3]) == 14);
            CHECK(V_VT(&params->rgvarg[2]) == (VT_I4 | VT_BYREF) &&
                  *V_I4REF(&params->rgvarg[2]) == 251);
            *V_I4REF(&params->rgvarg[2]) = 252;
            CHECK(V_VT(&params->rgvarg[1]) == (VT_VARIANT | VT_BYREF));
            const VARIANT *object = V_VARIANTREF(&params->rgvarg[1]);
            CHECK(V_VT(object) == VT_DISPATCH && V_DISPATCH(object) == &corner);
            CHECK(corner.references == 3);
            CHECK(V_VT(&params->rgvarg[0]) == (VT_VARIANT | VT_BYREF));
            const VARIANT *array = V_VARIANTREF(&params->rgvarg[0]);
            CHECK(V_VT(array) == (VT_ARRAY | VT_VARIANT));
            SAFEARRAY *sa = V_ARRAY(array);
            LONG high = 0;
            CHECK(SafeArrayGetDim(sa) == 2);
            CHECK(SafeArrayGetUBound(sa, 1, &high) == S_OK && high == 2);
            CHECK(SafeArrayGetUBound(sa, 2, &high) == S_OK && high == 3);
            const auto *elements = static_cast<const VARIANT *>(sa->pvData);
            // Column-major: (1,1), (2,1), (1,2), (2,2), (1,3), (2,3).
            const char16_t *expected[] = {u"№", u"", u"", u"ЦП", u"Имя", u""};
            for (int i = 0; i < 6; ++i) {
                CHECK(V_VT(&elements[i]) == VT_BSTR && V_BSTR(&elements[i]) != nullptr);
                CHECK(text(elements[i]) == expected[i]);
            }
            returned.AddRef();
            V_VT(result) = VT_DISPATCH;
            V_DISPATCH(result) = &returned;
        };
        const Argument arguments[] = {false, int32_t(14), IntegerRef{&rows},
                                      ObjectRef{&cornerHandle}, TextArrayRef{&texts}};
        std::unique_ptr<AutomationObject> result =
            handle->call(u"Value", InvokeKind::PropertyGet, arguments);
        CHECK(checked);
        CHECK(rows == 252);
        CHECK(corner.references == 2);
        CHECK(result != nullptr && returned.references == 2);

        target.onInvoke = [&](WORD flags, DISPPARAMS *params, VARIANT *result) {
            CHECK(flags == DISPATCH_PROPERTYPUT);
            CHECK(params->cArgs == 1 && params->cNamedArgs == 1);
            CHECK(params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT);
            CHECK(V_VT(&params->rgvarg[0]) == VT_BOOL && V_BOOL(&params->rgvarg[0]) == -1);
            CHECK(result == nullptr);
        };
        const Argument visible[] = {true};
        CHECK(handle->call(u"Value", InvokeKind::PropertyPut, visible) == nullptr);

        target.onInvoke = [&](WORD flags, DISPPARAMS *params, VARIANT *) {
            CHECK(flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET));
            CHECK(params->cArgs == 0 && params->cNamedArgs == 0);
        };
        handle->call(u"Value", InvokeKind::Method, {});
    }
    CHECK(target.references == 1);
    CHECK(corner.references == 1);
    CHECK(returned.references == 1);
}

// The texts as Excel receives them in the bulk put: a whole number as it stands, every other
// text after the apostrophe that keeps Excel from reading it as typed input.
void sheetTextsAsSent()
{
    struct Case
    {
        std::u16string_view text;
        std::u16string sent;
    };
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
                                                      : u"'" + std::u16string(hostile.text)});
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
        for (int32_t i = 0; i < count; ++i) {
            currentCase = "sheet text";
            CHECK(text(elements[i]) == cases[i].sent);
        }
        currentCase = "";
    };
    target.AddRef();
    {
        ComObject handle(&target);
        const Argument value[] = {TextArrayRef{&texts}};
        handle.call(u"Value", InvokeKind::PropertyPut, value);
    }
    CHECK(checked);

    // A source that fails midway ends the put before Excel sees it, with its own error.
    FakeDispatch untouched;
    untouched.onInvoke = [](WORD, DISPPARAMS *, VARIANT *) { CHECK(!"the put reached Excel"); };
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
            thrown = std::string(error.what()) == "cell too long";
        }
    }
    CHECK(thrown);
    CHECK(untouched.references == 1);
}

void failuresAsReported()
{
    struct Case
    {
        const char *name;
        HRESULT answer;
        const wchar_t *description;
        HRESULT scode;
        bool deferred;
        std::u16string_view text;
        HRESULT code;
    };
    const Case cases[] = {
        {"description", DISP_E_EXCEPTION, L"Книга защищена.", E_ACCESSDENIED, false,
         u"Книга защищена.", E_ACCESSDENIED},
        {"deferred description", DISP_E_EXCEPTION, L"Нет места.", E_OUTOFMEMORY, true,
         u"Нет места.", E_OUTOFMEMORY},
        {"no description", DISP_E_EXCEPTION, nullptr, E_INVALIDARG, false, u"", E_INVALIDARG},
        {"no code at all", DISP_E_EXCEPTION, nullptr, 0, true, u"", DISP_E_EXCEPTION},
        {"plain failure", DISP_E_TYPEMISMATCH, nullptr, 0, false, u"", DISP_E_TYPEMISMATCH},
    };
    for (const Case &c : cases) {
        currentCase = c.name;
        FakeDispatch target;
        target.answer = c.answer;
        target.deferFillIn = c.deferred;
        target.fillException = [&c](EXCEPINFO *info) {
            info->bstrSource = bstr(L"Fake");
            info->bstrDescription = c.description ? bstr(c.description) : nullptr;
            info->scode = c.scode;
        };
        {
            target.AddRef();
            ComObject handle(&target);
            FakeDispatch argument;
            argument.AddRef();
            ComObject argumentHandle(&argument);
            const Argument arguments[] = {ObjectRef{&argumentHandle}};
            const AutomationError error =
                failure([&] { handle.call(u"Value", InvokeKind::PropertyPut, arguments); });
            CHECK(error.code() == c.code);
            if (!c.text.empty())
                CHECK(error.text() == c.text);
            else
                CHECK(!error.text().empty() && error.text() != u"no error");
            CHECK(argument.references == 2);
        }
        CHECK(target.references == 1);
    }

    currentCase = "";
    FakeDispatch target;
    target.AddRef();
    {
        ComObject handle(&target);
        const AutomationError unknown =
            failure([&] { handle.call(u"Visible", InvokeKind::PropertyPut, {}); });
        CHECK(unknown.code() == DISP_E_UNKNOWNNAME);
        CHECK(unknown.text() == u"Метод \"Visible\" не поддерживается объектом автоматизации.");
    }
    CHECK(target.references == 1);

    // A code without a message still reads as something the user can quote.
    CHECK(systemDescription(HRESULT(0x8004FFFF)) == u"Ошибка 0x8004FFFF");
}

} // namespace

int main()
{
    {
        ComAutomation com;
        registeredServers(com);
        dictionaryCalls(com);
        argumentsAsSent();
        sheetTextsAsSent();
        failuresAsReported();
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
