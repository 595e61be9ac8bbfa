// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The automation layer on Windows: late-bound calls through COM's IDispatch.

#include "automation/Automation.h"

#include <ole2.h>

// One VARIANT, cleared when it goes.
class ComVariant final
{
public:
    ComVariant() { VariantInit(&m_value); }
    ComVariant(ComVariant &&other) noexcept
        : m_value(other.m_value)
    {
        VariantInit(&other.m_value);
    }
    ~ComVariant() { VariantClear(&m_value); }
    ComVariant(const ComVariant &) = delete;
    ComVariant &operator=(const ComVariant &) = delete;
    ComVariant &operator=(ComVariant &&) = delete;

    VARIANT *get() { return &m_value; }
    const VARIANT &value() const { return m_value; }

private:
    VARIANT m_value;
};

// A COM object driven through IDispatch; the handle owns one reference.
class ComObject final : public AutomationObject
{
public:
    // Takes over the caller's reference.
    explicit ComObject(IDispatch *dispatch)
        : m_dispatch(dispatch)
    {}
    ~ComObject() override { m_dispatch->Release(); }
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;

    IDispatch *dispatch() const { return m_dispatch; }

    // The member's result as it came back, whatever its type.
    ComVariant invoke(std::u16string_view member, InvokeKind kind,
                      std::span<const Argument> arguments);
    std::unique_ptr<AutomationObject> call(std::u16string_view member, InvokeKind kind,
                                           std::span<const Argument> arguments) override;

private:
    IDispatch *m_dispatch;
};

// The system's registered automation servers. COM is set up for the thread while it lives.
class ComAutomation final : public AutomationBackend
{
public:
    ComAutomation();
    ~ComAutomation() override;
    ComAutomation(const ComAutomation &) = delete;
    ComAutomation &operator=(const ComAutomation &) = delete;

    bool isInstalled(std::u16string_view progId) override;
    std::unique_ptr<AutomationObject> create(std::u16string_view progId) override;

private:
    bool m_initialized;
};

// The system's description of a failure code, or the code itself where the system has none.
QString systemDescription(HRESULT code);
