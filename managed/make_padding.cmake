# Writes SIZE bytes of varied text to OUT (padding for the load benchmark's assembly).
string(REPEAT "Rovane padding 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ\n" 16 block)
string(LENGTH "${block}" block_length)
math(EXPR copies "${SIZE} / ${block_length} + 1")
string(REPEAT "${block}" ${copies} text)
string(SUBSTRING "${text}" 0 ${SIZE} text)
file(WRITE ${OUT} "${text}")
