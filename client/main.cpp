// Entry point of the handheld client.
int main()
{
    return 0;
}
