# Compiled-in resources (themes, fonts, icons) are added here.
