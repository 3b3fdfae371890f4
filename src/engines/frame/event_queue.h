#pragma once

#include <atomic>
#include <utility>
#include <vector>

namespace dorvex {

// An unbounded queue that any thread pushes to without waiting (one atomic exchange) and one
// reader drains at its own pace. For a test's status texts and ends: a worker hands them over
// and goes on, whether or not anyone reads.
template <class T>
class EventQueue {
 public:
  EventQueue() : head_(&stub_), tail_(&stub_) {}
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;
  ~EventQueue() {
    TakeAll();
    if (tail_ != &stub_) delete tail_;
  }

  // Any thread.
  void Push(T value) {
    Node* node = new Node{std::move(value), {nullptr}};
    Node* previous = head_.exchange(node, std::memory_order_acq_rel);
    previous->next.store(node, std::memory_order_release);
  }

  // One reader at a time: what has been pushed and fully linked so far, oldest first.
  std::vector<T> TakeAll() {
    std::vector<T> out;
    for (;;) {
      Node* next = tail_->next.load(std::memory_order_acquire);
      if (next == nullptr) break;
      out.push_back(std::move(next->value));
      if (tail_ != &stub_) delete tail_;
      tail_ = next;
    }
    return out;
  }

 private:
  struct Node {
    T value;
    std::atomic<Node*> next;
  };
  // The last node stays as the reader's position until a newer one follows it.
  Node stub_{T{}, {nullptr}};
  std::atomic<Node*> head_;
  Node* tail_;
};

}  // namespace dorvex
