#ifndef VELA_POLICY_ASSOCIATORACTIONHANDLER_H
#define VELA_POLICY_ASSOCIATORACTIONHANDLER_H

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/ResultHandlerIFC.h>
#include <vela/policy/Export.h>

class PolicyRule;

// Turns delivered action associations into actions of a rule, for a
// caller that runs the enumeration itself. Associations whose GroupComponent
// is not `groupComponent` are skipped. Each accepted one loads its action
// (through `client`) and hands it to rule->AddAction; its m_relationPath
// stays empty.
//
// `rule` and `client` are not owned and must outlive the handler's use.
class VELA_POLICY_EXPORT AssociatorActionHandler : public cim::ResultHandlerIFC<cim::CIMInstance> {
 public:
  AssociatorActionHandler(const cim::CIMObjectPath& groupComponent, PolicyRule* rule,
                          cim::CIMClient* client);
  ~AssociatorActionHandler() override;

  cim::CIMObjectPath m_groupComponent;
  PolicyRule* m_rule;
  cim::CIMClient* m_client;

 protected:
  void doHandle(const cim::CIMInstance& association) override;
};

#endif
