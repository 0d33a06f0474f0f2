// The object a web view publishes to its page's script bridge: one operation, "call", whose
// argument names the program operation the page asked for. Only the web view's own
// implementation includes it (it needs the toolkit's meta-object compiler).
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace wk {

class BridgeReceiver_t : public QObject {
  Q_OBJECT
 public:
  explicit BridgeReceiver_t(std::function<void(const QString&)> handler, QObject* parent = nullptr)
      : QObject(parent), mHandler(std::move(handler)) {}

  Q_INVOKABLE void call(const QString& operation) {
    if (mHandler) mHandler(operation);
  }

 private:
  std::function<void(const QString&)> mHandler;
};

}  // namespace wk
