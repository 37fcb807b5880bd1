#ifndef VELA_CIM_OPENWBEM_H
#define VELA_CIM_OPENWBEM_H

// Everything of the CIM client layer, and the namespace alias that lets code
// written against the OpenWBEM client API (using namespace OpenWBEM;) compile
// unchanged.
#include "vela/cim/Array.h"
#include "vela/cim/Bool.h"
#include "vela/cim/CIMClient.h"
#include "vela/cim/CIMClientHandle.h"
#include "vela/cim/CIMDataType.h"
#include "vela/cim/CIMDateTime.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMName.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/CIMProperty.h"
#include "vela/cim/CIMValue.h"
#include "vela/cim/Enumeration.h"
#include "vela/cim/Exception.h"
#include "vela/cim/ResultHandlerIFC.h"
#include "vela/cim/String.h"
#include "vela/cim/Types.h"
#include "vela/cim/WBEMFlags.h"

namespace OpenWBEM = cim;

#endif
