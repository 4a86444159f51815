// The UI Automation ids and pattern interfaces that the mingw-w64 headers lack,
// with the values and method orders the platform documents (UIAutomationClient
// ids, uiautomationcore's pattern interfaces). They live in a namespace of their
// own, so that a later header that declares them can't clash. The headers'
// uiautomationcoreapi.h can't be read as C++ (a parameter there is named `new`),
// so its two constants are here too; its functions are loaded at run time.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <uiautomationcore.h>

namespace marovela::platform::windows::uia {

// The object id of WM_GETOBJECT that asks for the UI Automation root, and the
// first part of a runtime id that the system completes with the window's own.
inline constexpr LONG kRootObjectId = -25;
inline constexpr int kAppendRuntimeId = 3;

// Property ids.
inline constexpr PROPERTYID kRuntimeIdProperty = 30000;
inline constexpr PROPERTYID kBoundingRectangleProperty = 30001;
inline constexpr PROPERTYID kProcessIdProperty = 30002;
inline constexpr PROPERTYID kControlTypeProperty = 30003;
inline constexpr PROPERTYID kNameProperty = 30005;
inline constexpr PROPERTYID kHasKeyboardFocusProperty = 30008;
inline constexpr PROPERTYID kIsKeyboardFocusableProperty = 30009;
inline constexpr PROPERTYID kIsEnabledProperty = 30010;
inline constexpr PROPERTYID kAutomationIdProperty = 30011;
inline constexpr PROPERTYID kIsControlElementProperty = 30016;
inline constexpr PROPERTYID kIsContentElementProperty = 30017;
inline constexpr PROPERTYID kIsOffscreenProperty = 30022;
inline constexpr PROPERTYID kValueValueProperty = 30045;
inline constexpr PROPERTYID kValueIsReadOnlyProperty = 30046;
inline constexpr PROPERTYID kRangeValueValueProperty = 30047;
inline constexpr PROPERTYID kExpandCollapseStateProperty = 30070;
inline constexpr PROPERTYID kSelectionItemIsSelectedProperty = 30079;
inline constexpr PROPERTYID kToggleToggleStateProperty = 30086;

// Control pattern ids.
inline constexpr PATTERNID kInvokePattern = 10000;
inline constexpr PATTERNID kValuePattern = 10002;
inline constexpr PATTERNID kRangeValuePattern = 10003;
inline constexpr PATTERNID kExpandCollapsePattern = 10005;
inline constexpr PATTERNID kSelectionItemPattern = 10010;
inline constexpr PATTERNID kTogglePattern = 10015;

// Control type ids.
inline constexpr CONTROLTYPEID kButtonControl = 50000;
inline constexpr CONTROLTYPEID kCheckBoxControl = 50002;
inline constexpr CONTROLTYPEID kComboBoxControl = 50003;
inline constexpr CONTROLTYPEID kEditControl = 50004;
inline constexpr CONTROLTYPEID kHyperlinkControl = 50005;
inline constexpr CONTROLTYPEID kImageControl = 50006;
inline constexpr CONTROLTYPEID kListItemControl = 50007;
inline constexpr CONTROLTYPEID kMenuControl = 50009;
inline constexpr CONTROLTYPEID kProgressBarControl = 50012;
inline constexpr CONTROLTYPEID kTextControl = 50020;
inline constexpr CONTROLTYPEID kWindowControl = 50032;
inline constexpr CONTROLTYPEID kPaneControl = 50033;

// Event ids.
inline constexpr EVENTID kStructureChangedEvent = 20002;
inline constexpr EVENTID kAutomationPropertyChangedEvent = 20004;
inline constexpr EVENTID kAutomationFocusChangedEvent = 20005;

// The errors a provider answers with.
inline constexpr HRESULT kElementNotEnabled = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201u);
inline constexpr HRESULT kNotSupported = static_cast<HRESULT>(0x80040204u);
inline constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509u);

enum class ToggleState : int { Off = 0, On = 1, Indeterminate = 2 };

enum class ExpandCollapseState : int { Collapsed = 0, Expanded = 1, PartiallyExpanded = 2, LeafNode = 3 };

enum class StructureChangeType : int {
    ChildAdded = 0, ChildRemoved = 1, ChildrenInvalidated = 2, ChildrenBulkAdded = 3, ChildrenBulkRemoved = 4,
    ChildrenReordered = 5 };

// The pattern interfaces, their methods in the order of their vtables.
struct IInvokeProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

struct IToggleProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ToggleState(ToggleState* state) = 0;
};

struct ISelectionItemProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* selected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** container) = 0;
};

struct IValueProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) = 0;
};

struct IRangeValueProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Maximum(double* maximum) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Minimum(double* minimum) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LargeChange(double* change) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SmallChange(double* change) = 0;
};

struct IExpandCollapseProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
    virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(ExpandCollapseState* state) = 0;
};

inline constexpr GUID kIidInvokeProvider{0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
inline constexpr GUID kIidToggleProvider{0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
inline constexpr GUID kIidSelectionItemProvider{0x2acad808, 0xb2d4, 0x452d,
                                                {0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2}};
inline constexpr GUID kIidValueProvider{0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
inline constexpr GUID kIidRangeValueProvider{0x36dc7aef, 0x33e6, 0x4691,
                                             {0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33}};
inline constexpr GUID kIidExpandCollapseProvider{0xd847d3a5, 0xcab0, 0x4a98,
                                                 {0x8c, 0x32, 0xec, 0xb4, 0x5c, 0x59, 0xad, 0x24}};

}  // namespace marovela::platform::windows::uia
