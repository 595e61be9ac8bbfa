// SPDX-License-Identifier: GPL-3.0-or-later
#include "automation/ComAutomation.h"

// Drives COM objects by member name through IDispatch. ComAutomation enters COM on its thread and
// makes an object from a ProgID; ComObject::invoke then looks up the member, lets CallArguments
// lay out the VARIANTs, calls Invoke and copies changed integers back, and call() wraps an object
// that is returned. Failures leave as AutomationError, with the object's own description if it
// gave one, else the system's. CallArguments and ExceptionInfo free what they hold in their
// destructors, so a throw midway frees it too.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "COM's strings are UTF-16");

namespace {

std::wstring wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

// A UTF-8 text as a new BSTR; null when there is no memory for it.
BSTR wideString(std::string_view text)
{
    // MultiByteToWideChar fails on a length of 0, and a null from here must mean only that memory
    // ran out.
    if (text.empty())
        return SysAllocStringLen(nullptr, 0);
    // The first call only counts the UTF-16 units, the second writes them; SysAllocStringLen adds
    // the closing null itself.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    BSTR string = SysAllocStringLen(nullptr, UINT(length));
    if (string)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), string, length);
    return string;
}

[[noreturn]] void fail(HRESULT code)
{
    throw AutomationError(systemDescription(code), code);
}

// The EXCEPINFO of one call; the object may leave its texts to be filled in on demand.
class ExceptionInfo final
{
public:
    ExceptionInfo() = default;
    ~ExceptionInfo()
    {
        // SysFreeString ignores null, so fields that were never filled need no test.
        SysFreeString(m_info.bstrSource);
        SysFreeString(m_info.bstrDescription);
        SysFreeString(m_info.bstrHelpFile);
    }
    ExceptionInfo(const ExceptionInfo &) = delete;
    ExceptionInfo &operator=(const ExceptionInfo &) = delete;

    EXCEPINFO *get() { return &m_info; }

    AutomationError error()
    {
        // Cleared once it has run, so that a second error() does not fill the texts again over
        // strings still to be freed.
        if (m_info.pfnDeferredFillIn) {
            m_info.pfnDeferredFillIn(&m_info);
            m_info.pfnDeferredFillIn = nullptr;
        }
        // An object may set wCode instead and leave scode 0, which as an HRESULT would read as
        // success.
        const HRESULT code = m_info.scode != 0 ? m_info.scode : DISP_E_EXCEPTION;
        if (SysStringLen(m_info.bstrDescription) > 0)
            return {QString::fromWCharArray(m_info.bstrDescription,
                                            SysStringLen(m_info.bstrDescription)),
                    code};
        return {systemDescription(code), code};
    }

private:
    EXCEPINFO m_info{};
};

// The VARIANTs of one call, in DISPPARAMS' reverse order, with what the by-reference ones
// point at; all of it is cleared when the call is over.
class CallArguments final
{
public:
    // The vectors get their full size here and must not grow later: the slots point into
    // m_referenced and m_integers.
    explicit CallArguments(std::span<const Argument> arguments)
        : m_arguments(arguments)
        , m_values(arguments.size())
        , m_referenced(arguments.size())
        , m_integers(arguments.size())
    {
        for (VARIANT &value : m_values)
            VariantInit(&value);
        for (VARIANT &value : m_referenced)
            VariantInit(&value);
    }
    // Clearing a by-reference VARIANT does not free what it points at, so each object and array is
    // released once, through m_referenced.
    ~CallArguments()
    {
        for (VARIANT &value : m_referenced)
            VariantClear(&value);
        for (VARIANT &value : m_values)
            VariantClear(&value);
    }
    CallArguments(const CallArguments &) = delete;
    CallArguments &operator=(const CallArguments &) = delete;

    // Kept out of the constructor because set() can throw: the destructor, which clears the
    // arguments already set, runs only once construction has finished.
    void build()
    {
        for (std::size_t i = 0; i < m_arguments.size(); ++i)
            std::visit([this, i](const auto &argument) { set(i, argument); }, m_arguments[i]);
    }

    // The callee may have changed a by-reference integer.
    void copyBack() const
    {
        for (std::size_t i = 0; i < m_arguments.size(); ++i) {
            if (const auto *ref = std::get_if<IntegerRef>(&m_arguments[i]))
                *ref->value = int32_t(m_integers[i]);
        }
    }

    VARIANT *data() { return m_values.data(); }
    UINT size() const { return UINT(m_values.size()); }

private:
    // The last argument comes first: of three, argument 0 goes to slot 2. m_referenced and
    // m_integers keep the caller's order.
    VARIANT &slot(std::size_t i) { return m_values[m_values.size() - 1 - i]; }

    void set(std::size_t i, bool value)
    {
        V_VT(&slot(i)) = VT_BOOL;
        // VARIANT_TRUE is -1, so a plain conversion of the bool, which gives 1, would not do.
        V_BOOL(&slot(i)) = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    void set(std::size_t i, int32_t value)
    {
        V_VT(&slot(i)) = VT_I4;
        V_I4(&slot(i)) = value;
    }
    void set(std::size_t i, IntegerRef ref)
    {
        m_integers[i] = *ref.value;
        V_VT(&slot(i)) = VT_I4 | VT_BYREF;
        V_I4REF(&slot(i)) = &m_integers[i];
    }
    void set(std::size_t i, ObjectRef ref)
    {
        // Null, or an object of another back end, has no IDispatch to pass.
        const auto *object = dynamic_cast<const ComObject *>(ref.object);
        if (!object)
            fail(DISP_E_TYPEMISMATCH);
        // VariantClear will release one reference; without one of its own, the VARIANT would give
        // away the caller's.
        object->dispatch()->AddRef();
        V_VT(&m_referenced[i]) = VT_DISPATCH;
        V_DISPATCH(&m_referenced[i]) = object->dispatch();
        setReference(i);
    }
    void set(std::size_t i, TextArrayRef ref)
    {
        fillSafeArray(*ref.array, m_referenced[i]);
        setReference(i);
    }
    void setReference(std::size_t i)
    {
        V_VT(&slot(i)) = VT_VARIANT | VT_BYREF;
        V_VARIANTREF(&slot(i)) = &m_referenced[i];
    }

    static void fillSafeArray(const TextArray &texts, VARIANT &holder);

    std::span<const Argument> m_arguments;
    std::vector<VARIANT> m_values;
    std::vector<VARIANT> m_referenced;
    std::vector<LONG> m_integers;
};

void CallArguments::fillSafeArray(const TextArray &texts, VARIANT &holder)
{
    // The leftmost bound is the rows'; SafeArrayCreate takes them in that order.
    SAFEARRAYBOUND bounds[2] = {{ULONG(texts.rows()), 1}, {ULONG(texts.columns()), 1}};
    // The elements start as VT_EMPTY, so an array that a throw leaves half filled can still be
    // cleared.
    SAFEARRAY *array = SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (!array)
        fail(E_OUTOFMEMORY);
    // The holder owns the array from here on, whatever fails below.
    V_VT(&holder) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&holder) = array;

    VARIANT *elements = nullptr;
    HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void **>(&elements));
    if (FAILED(hr))
        fail(hr);
    // A locked array cannot be cleared: it is unlocked whatever the texts' source throws.
    struct Unaccess
    {
        SAFEARRAY *array;
        ~Unaccess() { SafeArrayUnaccessData(array); }
    } unaccess{array};
    // The length of one stored column: with 3 rows, cell (2, 2) is element 1 + 1 * 3 = 4.
    const std::size_t rows = std::size_t(texts.rows());
    // Row by row, although storage runs down the columns: a streamed array holds one window of
    // rows, and going by columns would fetch its windows again for each column.
    for (int32_t r = 1; r <= texts.rows(); ++r) {
        for (int32_t c = 1; c <= texts.columns(); ++c) {
            // Storage is column-major: the row index runs fastest.
            VARIANT &element = elements[std::size_t(r - 1) + std::size_t(c - 1) * rows];
            BSTR string = wideString(texts.at(r, c));
            if (!string)
                fail(E_OUTOFMEMORY);
            V_VT(&element) = VT_BSTR;
            V_BSTR(&element) = string;
        }
    }
}

} // namespace

QString systemDescription(HRESULT code)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system puts a pointer to its own memory into buffer, hence the cast
    // and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, as no values
    // are given for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text;
    if (length > 0 && buffer)
        text = QString::fromWCharArray(buffer, length);
    LocalFree(buffer);
    // The system ends its messages with a line break.
    while (text.endsWith(u'\r') || text.endsWith(u'\n') || text.endsWith(u' '))
        text.chop(1);
    if (!text.isEmpty())
        return text;
    // Unsigned, so that the code shows as 0x80020005 and not as a negative number.
    return QStringLiteral("Ошибка 0x%1")
        .arg(QString::number(quint32(code), 16).toUpper(), 8, QLatin1Char('0'));
}

ComVariant ComObject::invoke(std::u16string_view member, InvokeKind kind,
                             std::span<const Argument> arguments)
{
    // A copy, since LPOLESTR needs writable text with a closing null, which a view does not
    // promise.
    std::wstring name = wide(member);
    LPOLESTR names[] = {name.data()};
    DISPID dispId = 0;
    HRESULT hr = m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispId);
    if (hr == DISP_E_UNKNOWNNAME)
        throw AutomationError::unknownMember(member, hr);
    if (FAILED(hr))
        fail(hr);

    CallArguments values(arguments);
    values.build();
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {values.data(), nullptr, values.size(), 0};
    const bool put = kind == InvokeKind::PropertyPut;
    // A put's value is its last argument, which stands first in DISPPARAMS.
    if (put && values.size() > 0) {
        // IDispatch wants the new value of a put named DISPID_PROPERTYPUT; the other arguments
        // stay positional.
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    ComVariant result;
    ExceptionInfo exception;
    UINT argumentError = 0;
    hr = m_dispatch->Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT, WORD(kind), &params,
                            put ? nullptr : result.get(), exception.get(), &argumentError);
    // Before the checks, so that the caller gets the integers back even from a call that failed.
    values.copyBack();
    if (hr == DISP_E_EXCEPTION)
        throw exception.error();
    if (FAILED(hr))
        fail(hr);
    return result;
}

std::unique_ptr<AutomationObject> ComObject::call(std::u16string_view member, InvokeKind kind,
                                                  std::span<const Argument> arguments)
{
    ComVariant result = invoke(member, kind, arguments);
    VARIANT *value = result.get();
    if (V_VT(value) != VT_DISPATCH || !V_DISPATCH(value))
        return nullptr;
    IDispatch *dispatch = V_DISPATCH(value);
    // The reference passes to the new ComObject. The VARIANT is marked empty rather than cleared,
    // since clearing would release it.
    V_VT(value) = VT_EMPTY;
    return std::make_unique<ComObject>(dispatch);
}

// A thread already in this mode gives S_FALSE, which counts as success and needs its own
// CoUninitialize; a failure, as on a thread in the other mode, must not be matched by one.
ComAutomation::ComAutomation()
    : m_initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{}

ComAutomation::~ComAutomation()
{
    if (m_initialized)
        CoUninitialize();
}

bool ComAutomation::isInstalled(std::u16string_view progId)
{
    CLSID classId;
    // Only the class identifier is looked up, so create() can still fail after a true.
    return CLSIDFromProgID(wide(progId).c_str(), &classId) == S_OK;
}

std::unique_ptr<AutomationObject> ComAutomation::create(std::u16string_view progId)
{
    CLSID classId;
    HRESULT hr = CLSIDFromProgID(wide(progId).c_str(), &classId);
    IDispatch *dispatch = nullptr;
    // Accepts a server in a DLL or in a program of its own. hr keeps the failure of whichever step
    // went wrong, so one check serves both.
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IDispatch, reinterpret_cast<void **>(&dispatch));
    if (FAILED(hr))
        throw AutomationError::creation(systemDescription(hr), progId, hr);
    return std::make_unique<ComObject>(dispatch);
}

std::unique_ptr<AutomationBackend> systemAutomation()
{
    return std::make_unique<ComAutomation>();
}
