// parent -> mid -> child; child.v is listed twice
parent.v
mid.v
child.v
child.v
