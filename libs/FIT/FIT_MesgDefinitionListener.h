// Receives each complete FIT definition message.
#pragma once

namespace fit {

class MesgDefinition;

class MesgDefinitionListener {
 public:
  virtual ~MesgDefinitionListener() = default;
  virtual void OnMesgDefinition(MesgDefinition& definition) = 0;
};

}  // namespace fit
