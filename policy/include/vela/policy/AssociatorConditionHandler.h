#ifndef VELA_POLICY_ASSOCIATORCONDITIONHANDLER_H
#define VELA_POLICY_ASSOCIATORCONDITIONHANDLER_H

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/ResultHandlerIFC.h>
#include <vela/policy/Export.h>

class PolicyRule;

// Turns delivered condition associations into conditions of a rule, for a
// caller that runs the enumeration itself. Associations whose GroupComponent
// is not `groupComponent` are skipped. Each accepted one loads its condition
// (through `client`) and hands it to rule->AddCondition; its m_relationPath
// stays empty.
//
// `rule` and `client` are not owned and must outlive the handler's use.
class VELA_POLICY_EXPORT AssociatorConditionHandler
    : public cim::ResultHandlerIFC<cim::CIMInstance> {
 public:
  AssociatorConditionHandler(const cim::CIMObjectPath& groupComponent, PolicyRule* rule,
                             cim::CIMClient* client);
  ~AssociatorConditionHandler() override;

  cim::CIMObjectPath m_groupComponent;
  PolicyRule* m_rule;
  cim::CIMClient* m_client;

 protected:
  void doHandle(const cim::CIMInstance& association) override;
};

#endif
