/*
 * Passes a page's frame handlers and clock reads straight to the module's scope, handing back the
 * scope's own ids.
 */
#include "common/lesson/ScopePageTicker.h"

#include "platform/module/ModuleScope.h"

namespace velunta {

PageTicker::Id ScopePageTicker::addFrameHandler(std::function<void()> fn) { return m_scope.addFrameHandler(std::move(fn)); }

void ScopePageTicker::removeFrameHandler(Id id) { m_scope.removeFrameHandler(id); }

int64_t ScopePageTicker::nowMs() const { return m_scope.nowMs(); }

} // namespace velunta
