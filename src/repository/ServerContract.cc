#include "repository/ServerContract.h"

#include <vela/cim/Exception.h>

namespace contract {

void remove(cim::CIMClient& client, const cim::CIMObjectPath& path) {
  try {
    client.deleteInstance(path);
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_NOT_FOUND) throw;
  }
}

}  // namespace contract
