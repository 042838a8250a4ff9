// Shared pieces of the tweaks with their own logic live beside them in this folder.
