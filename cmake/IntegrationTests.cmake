# The integration host is added here.
