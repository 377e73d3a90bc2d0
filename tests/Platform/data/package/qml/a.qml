Item { id: a }
