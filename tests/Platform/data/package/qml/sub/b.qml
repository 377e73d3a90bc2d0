Item { id: b }
