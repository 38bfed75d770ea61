namespace tarnwick
{
Toast::Toast (const juce::String& textToShow, ToastLevel levelToUse, bool canBeDismissed)
    : text (textToShow)
    , level (levelToUse)
    , dismissable (canBeDismissed)
{
}
} // namespace tarnwick
