/// \file
/// The counted reference types of the component model's interfaces (XRegistryKeyRef, ...), with
/// forward declarations of the interfaces, for headers that pass references without needing the
/// interfaces' definitions. Declarations only; nothing here is locked.
#pragma once

#include "quellon/runtime/Reference.hpp"

class XServiceInfo;
class XSimpleRegistry;
class XRegistryKey;
class XMultiServiceFactory;
class XSingleServiceFactory;
class XIdlClass;
class XComponent;
class XEventListener;
class XPropertyChangeListener;
class XModifyListener;
class XModifyBroadcaster;
class XConfigManager;
class XEntryValues;
class XWeak;

/// A counted reference to a XServiceInfo.
using XServiceInfoRef = Reference<XServiceInfo>;
/// A counted reference to a XSimpleRegistry.
using XSimpleRegistryRef = Reference<XSimpleRegistry>;
/// A counted reference to a XRegistryKey.
using XRegistryKeyRef = Reference<XRegistryKey>;
/// A counted reference to a XMultiServiceFactory.
using XMultiServiceFactoryRef = Reference<XMultiServiceFactory>;
/// A counted reference to a XSingleServiceFactory.
using XSingleServiceFactoryRef = Reference<XSingleServiceFactory>;
/// A counted reference to a XIdlClass.
using XIdlClassRef = Reference<XIdlClass>;
/// A counted reference to a XComponent.
using XComponentRef = Reference<XComponent>;
/// A counted reference to a XEventListener.
using XEventListenerRef = Reference<XEventListener>;
/// A counted reference to a XPropertyChangeListener.
using XPropertyChangeListenerRef = Reference<XPropertyChangeListener>;
/// A counted reference to a XModifyListener.
using XModifyListenerRef = Reference<XModifyListener>;
/// A counted reference to a XModifyBroadcaster.
using XModifyBroadcasterRef = Reference<XModifyBroadcaster>;
/// A counted reference to a XConfigManager.
using XConfigManagerRef = Reference<XConfigManager>;
/// A counted reference to a XEntryValues.
using XEntryValuesRef = Reference<XEntryValues>;
/// A counted reference to a XWeak.
using XWeakRef = Reference<XWeak>;
