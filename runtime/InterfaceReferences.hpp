// The counted reference types of the component model's interfaces (XRegistryKeyRef, ...), with
// forward declarations of the interfaces, for headers that pass references without needing the
// interfaces' definitions. Declarations only; nothing here is locked.
#pragma once

#include "runtime/Reference.hpp"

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

using XServiceInfoRef = Reference<XServiceInfo>;
using XSimpleRegistryRef = Reference<XSimpleRegistry>;
using XRegistryKeyRef = Reference<XRegistryKey>;
using XMultiServiceFactoryRef = Reference<XMultiServiceFactory>;
using XSingleServiceFactoryRef = Reference<XSingleServiceFactory>;
using XIdlClassRef = Reference<XIdlClass>;
using XComponentRef = Reference<XComponent>;
using XEventListenerRef = Reference<XEventListener>;
using XPropertyChangeListenerRef = Reference<XPropertyChangeListener>;
using XModifyListenerRef = Reference<XModifyListener>;
using XModifyBroadcasterRef = Reference<XModifyBroadcaster>;
using XConfigManagerRef = Reference<XConfigManager>;
using XEntryValuesRef = Reference<XEntryValues>;
using XWeakRef = Reference<XWeak>;
