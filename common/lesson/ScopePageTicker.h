#pragma once
#include "common/lesson/PageTicker.h"

namespace velunta {

class ModuleScope;

// The page tick and clock through a module's scope, so that unloading the module stops them.
class ScopePageTicker final : public PageTicker {
public:
    explicit ScopePageTicker(ModuleScope& scope) : m_scope(scope) {}

    Id addFrameHandler(std::function<void()> fn) override;
    void removeFrameHandler(Id id) override;
    int64_t nowMs() const override;

private:
    ModuleScope& m_scope;
};

} // namespace velunta
