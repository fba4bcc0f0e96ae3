// Doubly linked lists whose members carry their own `next` and `prev`. A list is its `head` and its `tail`, both
// null while it is empty.
#pragma once

template <typename T>
void LinkFirst(T*& head, T*& tail, T* member) {
    member->prev = nullptr;
    member->next = head;
    (head ? head->prev : tail) = member;
    head = member;
}

template <typename T>
void LinkLast(T*& head, T*& tail, T* member) {
    member->prev = tail;
    member->next = nullptr;
    (tail ? tail->next : head) = member;
    tail = member;
}

/// `member` must be on the list.
template <typename T>
void Unlink(T*& head, T*& tail, T* member) {
    (member->prev ? member->prev->next : head) = member->next;
    (member->next ? member->next->prev : tail) = member->prev;
    member->prev = member->next = nullptr;
}
